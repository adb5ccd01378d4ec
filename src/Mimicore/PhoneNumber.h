// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Telephone numbers and their parts. Each text operation also appends its text to a given one (see
// Faker::Generator).
class Faker::PhoneNumber : public Faker::Generator {
public:
    using Generator::Generator;

    std::string phoneNumber() const;
    void phoneNumber(TextBuffer& out) const;
    std::string cellPhone() const;
    void cellPhone(TextBuffer& out) const;
    std::string areaCode() const;
    void areaCode(TextBuffer& out) const;
    std::string exchangeCode() const;
    void exchangeCode(TextBuffer& out) const;
    // Four digits.
    std::string subscriberNumber() const;
    void subscriberNumber(TextBuffer& out) const;

private:
    const LocaleKey m_formats{"phone_number.formats"};
    const LocaleKey m_cellFormats{"cell_phone.formats"};
    const LocaleKey m_areaCode{"phone_number.area_code"};
    const LocaleKey m_exchangeCode{"phone_number.exchange_code"};
};

} // namespace mimicore
