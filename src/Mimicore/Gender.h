// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Genders. Each text operation also appends its text to a given one (see Faker::Generator).
class Faker::Gender : public Faker::Generator {
public:
    using Generator::Generator;

    std::string type() const;
    void type(TextBuffer& out) const;
    std::string binaryType() const;
    void binaryType(TextBuffer& out) const;

private:
    const LocaleKey m_type{"gender.type"};
    const LocaleKey m_binaryType{"gender.binary_type"};
};

} // namespace mimicore
