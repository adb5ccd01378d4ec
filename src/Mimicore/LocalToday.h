// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>

namespace mimicore {

// Today's date in the user's time zone. The clock is read on every call, the time zone only when the quarter
// hour changes: zone offsets are whole quarter hours, so no day begins inside one. Used by one thread at a
// time, as its generator is.
class LocalToday {
public:
    std::chrono::year_month_day date() const;

private:
    mutable std::int64_t m_quarterHour = INT64_MIN;
    mutable std::chrono::year_month_day m_date;
};

} // namespace mimicore
