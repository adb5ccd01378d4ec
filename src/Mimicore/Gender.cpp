// SPDX-License-Identifier: MIT
#include "Mimicore/Gender.h"

namespace mimicore {

std::string Faker::Gender::type() const {
    return valueForKey("gender.type");
}
std::string Faker::Gender::binaryType() const {
    return valueForKey("gender.binary_type");
}

} // namespace mimicore
