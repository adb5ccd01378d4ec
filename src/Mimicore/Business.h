// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"
#include "Mimicore/LocalToday.h"

#include <array>
#include <chrono>
#include <string>

namespace mimicore {

// Payment cards. Each text operation also appends its text to a given one (see Faker::Generator).
class Faker::Business : public Faker::Generator {
public:
    using Generator::Generator;

    // How far ahead an expiry date lies: a card in use expires at the end of one of the coming months.
    static constexpr int expiryMonthsAhead = 60;

    std::string creditCardNumber() const;
    void creditCardNumber(TextBuffer& out) const;
    std::string creditCardType() const;
    void creditCardType(TextBuffer& out) const;
    // The last day of one of the next expiryMonthsAhead months after today's (in the user's time zone), each
    // equally likely: always after today, so no card has expired.
    std::chrono::year_month_day creditCardExpiryDate() const;
    std::chrono::year_month_day creditCardExpiryDate(std::chrono::year_month_day today) const;
    // Such a date as "yyyy-MM-dd", appended to out.
    void creditCardExpiryDate(TextBuffer& out) const;

private:
    static std::chrono::year_month_day expiryDate(std::chrono::year_month_day today, int index);

    const LocaleKey m_numbers{"business.credit_card_numbers"};
    const LocaleKey m_types{"business.credit_card_types"};
    LocalToday m_today;
    // The texts of the month ends a card may expire at, made for the day they were made on; none yet (month 0
    // is no day's).
    mutable std::chrono::year_month_day m_expiryTextsDay{};
    mutable std::array<std::array<char, 16>, expiryMonthsAhead> m_expiryTexts{};
};

} // namespace mimicore
