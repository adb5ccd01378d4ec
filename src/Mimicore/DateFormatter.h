// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace mimicore {

// Reads and writes calendar dates in the one pattern the locale data uses, "yyyy-MM-dd".
class DateFormatter {
public:
    // The date a text names, or nothing when it is not a valid date in the pattern.
    std::optional<std::chrono::year_month_day> date(std::string_view text) const;
    std::string string(std::chrono::year_month_day date) const;
};

} // namespace mimicore
