// SPDX-License-Identifier: MIT
#include "Mimicore/PhoneNumber.h"

namespace mimicore {

std::string Faker::PhoneNumber::phoneNumber() const {
    return fillDigits(valueForKey("phone_number.formats"));
}
std::string Faker::PhoneNumber::cellPhone() const {
    return fillDigits(valueForKey("cell_phone.formats"));
}
std::string Faker::PhoneNumber::areaCode() const {
    return valueForKey("phone_number.area_code");
}
std::string Faker::PhoneNumber::exchangeCode() const {
    return valueForKey("phone_number.exchange_code");
}
std::string Faker::PhoneNumber::subscriberNumber() const {
    return fillDigits("####");
}

} // namespace mimicore
