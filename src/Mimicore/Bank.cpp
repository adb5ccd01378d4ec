// SPDX-License-Identifier: MIT
#include "Mimicore/Bank.h"

#include "Mimicore/Made.h"

#include <optional>

namespace mimicore {

namespace {

// The ISO 13616 check digits of an account number in a country: the number with the country code and "00"
// moved behind it, letters read as 10 to 35, taken modulo 97, subtracted from 98. Nothing when a character is
// neither an ASCII digit nor an upper-case letter.
std::optional<int> ibanCheckDigits(std::string_view countryCode, std::string_view bban) {
    int remainder = 0;
    const auto add = [&remainder](char c) {
        if (c >= '0' && c <= '9') {
            remainder = (remainder * 10 + (c - '0')) % 97;
            return true;
        }
        if (c >= 'A' && c <= 'Z') {
            remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
            return true;
        }
        return false;
    };
    for (const char c : bban)
        if (!add(c))
            return std::nullopt;
    for (const char c : countryCode)
        if (!add(c))
            return std::nullopt;
    add('0');
    add('0');
    return 98 - remainder;
}

} // namespace

void Faker::Bank::name(TextBuffer& out) const {
    appendValue(m_name, out);
}
void Faker::Bank::swiftBic(TextBuffer& out) const {
    appendValue(m_swiftBic, out);
}

// The check digits are computed, so the number passes an IBAN validator; with data a validator could not read
// they stay random, as the pattern "##" gives them.
void Faker::Bank::iban(TextBuffer& out) const {
    const std::size_t from = out.size();
    appendValue(m_countryCode, out);
    const std::size_t check = out.size();
    out += "##";
    fillDigitsFrom(out, check);
    bban(out);
    const std::string_view text = out.view();
    if (check - from != 2)
        return;
    if (const std::optional<int> digits = ibanCheckDigits(text.substr(from, 2), text.substr(check + 2))) {
        out[check] = static_cast<char>('0' + *digits / 10);
        out[check + 1] = static_cast<char>('0' + *digits % 10);
    }
}

void Faker::Bank::bban(TextBuffer& out) const {
    appendFilled(m_letterCode, Fill::letters, out);
    appendFilled(m_digits, Fill::digits, out);
}

std::string Faker::Bank::name() const {
    return made(*this, &Bank::name);
}
std::string Faker::Bank::swiftBic() const {
    return made(*this, &Bank::swiftBic);
}
std::string Faker::Bank::iban() const {
    return made(*this, &Bank::iban);
}
std::string Faker::Bank::bban() const {
    return made(*this, &Bank::bban);
}

} // namespace mimicore
