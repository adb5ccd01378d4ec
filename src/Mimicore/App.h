// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Application names, versions and authors.
class Faker::App : public Faker::Generator {
public:
    using Generator::Generator;

    std::string name() const;
    std::string version() const;
    std::string author() const;
};

} // namespace mimicore
