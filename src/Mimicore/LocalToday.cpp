// SPDX-License-Identifier: MIT
#include "Mimicore/LocalToday.h"

#include <ctime>

namespace mimicore {

std::chrono::year_month_day LocalToday::date() const {
    const std::time_t now = std::time(nullptr);
    // A quarter hour is 900 seconds, so now = 1800 and now = 2699 both give 2 and the second call
    // reuses m_date.
    const std::int64_t quarterHour = static_cast<std::int64_t>(now) / 900;
    // The first call always converts, since m_quarterHour starts at INT64_MIN.
    if (quarterHour != m_quarterHour) {
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0.
        m_date = std::chrono::year(local.tm_year + 1900) / std::chrono::month(static_cast<unsigned>(local.tm_mon + 1))
                 / std::chrono::day(static_cast<unsigned>(local.tm_mday));
        m_quarterHour = quarterHour;
    }
    return m_date;
}

} // namespace mimicore
