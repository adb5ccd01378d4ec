// SPDX-License-Identifier: MIT
#include "Mimicore/PhoneNumber.h"

#include "Mimicore/Made.h"

namespace mimicore {

void Faker::PhoneNumber::phoneNumber(TextBuffer& out) const {
    appendFilled(m_formats, Fill::digits, out);
}
void Faker::PhoneNumber::cellPhone(TextBuffer& out) const {
    appendFilled(m_cellFormats, Fill::digits, out);
}
void Faker::PhoneNumber::areaCode(TextBuffer& out) const {
    appendValue(m_areaCode, out);
}
void Faker::PhoneNumber::exchangeCode(TextBuffer& out) const {
    appendValue(m_exchangeCode, out);
}
// fillDigits of "####", the four digits written in place.
void Faker::PhoneNumber::subscriberNumber(TextBuffer& out) const {
    // The mask 0b1111 marks text[0] to text[3], so all four extended characters are written, and
    // startsText is left true: the first place draws "0" to "8", the other three "0" to "9".
    random().fillDigitPlaces(out.extend(4), 0b1111);
}

std::string Faker::PhoneNumber::phoneNumber() const {
    // Each string form hands its appending member to made and returns the result.
    return made(*this, &PhoneNumber::phoneNumber);
}
std::string Faker::PhoneNumber::cellPhone() const {
    return made(*this, &PhoneNumber::cellPhone);
}
std::string Faker::PhoneNumber::areaCode() const {
    return made(*this, &PhoneNumber::areaCode);
}
std::string Faker::PhoneNumber::exchangeCode() const {
    return made(*this, &PhoneNumber::exchangeCode);
}
std::string Faker::PhoneNumber::subscriberNumber() const {
    return made(*this, &PhoneNumber::subscriberNumber);
}

} // namespace mimicore
