// SPDX-License-Identifier: MIT
#include "Mimicore/Business.h"

namespace mimicore {

// Card numbers are stored whole (they carry their check digit), so no placeholder is filled.
std::string Faker::Business::creditCardNumber() const {
    return valueForKey("business.credit_card_numbers");
}
std::string Faker::Business::creditCardType() const {
    return valueForKey("business.credit_card_types");
}

// Dates computed from today rather than read from a list, so that they stay in the future as time passes.
std::chrono::year_month_day Faker::Business::creditCardExpiryDate() const {
    return creditCardExpiryDate(m_today.date());
}

std::chrono::year_month_day Faker::Business::creditCardExpiryDate(std::chrono::year_month_day today) const {
    const auto ahead = std::chrono::months(1 + static_cast<int>(random().below(expiryMonthsAhead)));
    const std::chrono::year_month month = today.year() / today.month() + ahead;
    return std::chrono::year_month_day(month / std::chrono::last);
}

} // namespace mimicore
