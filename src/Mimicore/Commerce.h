// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Products, departments, colours and prices.
class Faker::Commerce : public Faker::Generator {
public:
    using Generator::Generator;

    std::string color() const;
    // One to maximum different departments (exactly maximum when fixedAmount), the last one joined by the
    // locale's "separator"; fewer when the data holds fewer different departments.
    std::string department(int maximum = 3, bool fixedAmount = false) const;
    std::string productName() const;
    // 0.00 to 99.99 in steps of 0.01.
    double price() const;
};

} // namespace mimicore
