// SPDX-License-Identifier: MIT
#include "Mimicore/Business.h"

#include "Mimicore/Made.h"

namespace mimicore {

// Card numbers are stored whole (they carry their check digit), so no placeholder is filled.
void Faker::Business::creditCardNumber(TextBuffer& out) const {
    appendValue(m_numbers, out);
}
void Faker::Business::creditCardType(TextBuffer& out) const {
    appendValue(m_types, out);
}

std::string Faker::Business::creditCardNumber() const {
    return made(*this, &Business::creditCardNumber);
}
std::string Faker::Business::creditCardType() const {
    return made(*this, &Business::creditCardType);
}

// Dates computed from today rather than read from a list, so that they stay in the future as time passes.
std::chrono::year_month_day Faker::Business::creditCardExpiryDate() const {
    return creditCardExpiryDate(m_today.date());
}

std::chrono::year_month_day Faker::Business::creditCardExpiryDate(std::chrono::year_month_day today) const {
    return expiryDate(today, static_cast<int>(random().below(expiryMonthsAhead)));
}

// The texts of the day's month ends are made once a day, so that a value is one draw and one copy.
void Faker::Business::creditCardExpiryDate(TextBuffer& out) const {
    const std::chrono::year_month_day today = m_today.date();
    if (today != m_expiryTextsDay) {
        for (int i = 0; i < expiryMonthsAhead; ++i) {
            const std::string text = m_dateFormatter.string(expiryDate(today, i));
            m_expiryTexts[static_cast<std::size_t>(i)].fill(0);
            text.copy(m_expiryTexts[static_cast<std::size_t>(i)].data(), 10);
        }
        m_expiryTextsDay = today;
    }
    out.appendBlock<16>(m_expiryTexts[random().below(expiryMonthsAhead)].data(), 10);
}

// The end of the month `index` + 1 months after today's.
std::chrono::year_month_day Faker::Business::expiryDate(std::chrono::year_month_day today, int index) {
    const std::chrono::year_month month = today.year() / today.month() + std::chrono::months(1 + index);
    return std::chrono::year_month_day(month / std::chrono::last);
}

} // namespace mimicore
