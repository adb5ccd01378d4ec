// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"
#include "Mimicore/LocalToday.h"

#include <chrono>
#include <string>

namespace mimicore {

// Payment cards.
class Faker::Business : public Faker::Generator {
public:
    using Generator::Generator;

    // How far ahead an expiry date lies: a card in use expires at the end of one of the coming months.
    static constexpr int expiryMonthsAhead = 60;

    std::string creditCardNumber() const;
    std::string creditCardType() const;
    // The last day of one of the next expiryMonthsAhead months after today's (in the user's time zone), each
    // equally likely: always after today, so no card has expired.
    std::chrono::year_month_day creditCardExpiryDate() const;
    std::chrono::year_month_day creditCardExpiryDate(std::chrono::year_month_day today) const;

private:
    LocalToday m_today;
};

} // namespace mimicore
