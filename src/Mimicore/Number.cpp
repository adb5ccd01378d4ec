// SPDX-License-Identifier: MIT
#include "Mimicore/Number.h"

namespace mimicore {

// The 32-bit draw is rounded to single precision first, so 2^32 - 1 may become 2^32 and u may be exactly 1.
double Faker::Number::randomCGFloat(double minimum, double maximum) const {
    const float u = static_cast<float>(random().next32()) * 0x1.0p-32f;
    return (maximum - minimum) * static_cast<double>(u) + minimum;
}

bool Faker::Number::randomBool() const {
    return random().coin();
}

std::int64_t Faker::Number::increasingUniqueId() const {
    return ++m_lastUsedId;
}

} // namespace mimicore
