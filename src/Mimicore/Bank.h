// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Bank names and account numbers.
class Faker::Bank : public Faker::Generator {
public:
    using Generator::Generator;

    std::string name() const;
    std::string swiftBic() const;
    // Country code, two check digits, then the account number (bban).
    std::string iban() const;
    std::string bban() const;
};

} // namespace mimicore
