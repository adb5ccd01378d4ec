// SPDX-License-Identifier: MIT
#include "Mimicore/DateFormatter.h"

#include <cstdio>

namespace mimicore {

namespace {

// Reads 1 to maxDigits ASCII digits at position i.
bool readNumber(std::string_view text, std::size_t& i, std::size_t maxDigits, int& value) {
    // Stops after maxDigits digits: "12345" read with 4 leaves i at 4 and value 1234. The result
    // is false when no digit comes first.
    const std::size_t start = i;
    value = 0;
    while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    return i > start;
}

} // namespace

std::optional<std::chrono::year_month_day> DateFormatter::date(std::string_view text) const {
    std::size_t i = 0;
    int year = 0, month = 0, day = 0;
    // Reading starts at 0, so i == 4 demands exactly four year digits before the dash; "202-01-01"
    // fails here.
    if (!readNumber(text, i, 4, year) || i != 4 || i >= text.size() || text[i++] != '-')
        return std::nullopt;
    // Month and day take one or two digits, so "2024-1-5" is accepted.
    if (!readNumber(text, i, 2, month) || i >= text.size() || text[i++] != '-')
        return std::nullopt;
    // Anything after the day rejects the text.
    if (!readNumber(text, i, 2, day) || i != text.size())
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // Rejects a month of 13, 31 April, and 29 February outside leap years.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string DateFormatter::string(std::chrono::year_month_day date) const {
    char buffer[16];
    // The year is padded to four digits, so year 5 prints as "0005-01-02".
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

} // namespace mimicore
