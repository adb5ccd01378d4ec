// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Telephone numbers.
class Faker::PhoneNumber : public Faker::Generator {
public:
    using Generator::Generator;

    std::string phoneNumber() const;
    std::string cellPhone() const;
    std::string areaCode() const;
    std::string exchangeCode() const;
    std::string subscriberNumber() const;
};

} // namespace mimicore
