// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Genders.
class Faker::Gender : public Faker::Generator {
public:
    using Generator::Generator;

    std::string type() const;
    std::string binaryType() const;
};

} // namespace mimicore
