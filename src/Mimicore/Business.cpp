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

std::optional<std::chrono::year_month_day> Faker::Business::creditCardExpiryDate() const {
    return m_dateFormatter.date(valueForKey("business.credit_card_expiry_dates"));
}

} // namespace mimicore
