// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Company names and the phrases companies use.
class Faker::Company : public Faker::Generator {
public:
    using Generator::Generator;

    std::string name() const;
    std::string suffix() const;
    std::string catchPhrase() const;
    std::string bs() const;
};

} // namespace mimicore
