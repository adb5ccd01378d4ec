// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// People's names and job titles.
class Faker::Name : public Faker::Generator {
public:
    using Generator::Generator;

    std::string firstName() const;
    std::string lastName() const;
    std::string fullName() const;
    std::string prefix() const;
    std::string suffix() const;
    // Descriptor, level and job joined by single spaces.
    std::string title() const;
};

} // namespace mimicore
