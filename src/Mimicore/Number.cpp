// SPDX-License-Identifier: MIT
#include "Mimicore/Number.h"

#include <cfloat>

namespace mimicore {

namespace {

// A uniform value in [0, largest) with the given random bits, drawn again when the product rounds up.
template <typename Real, int bits> Real uniformBelowLargest(RandomSource& random, Real largest) {
    while (true) {
        const Real z = static_cast<Real>(random.below(1ULL << bits));
        const Real value = largest * (z / static_cast<Real>(1ULL << bits));
        if (value < largest)
            return value;
    }
}

} // namespace

// x is uniform in [0, 2^63 - 2] and taken modulo the width of the range. Equal bounds would divide by zero, so
// they give the minimum.
std::int64_t Faker::Number::randomInt(std::int64_t minimum, std::int64_t maximum) const {
    if (minimum == maximum)
        return minimum;
    const std::uint64_t x = random().below(static_cast<std::uint64_t>(INT64_MAX));
    const auto low = static_cast<std::uint64_t>(minimum);
    const auto high = static_cast<std::uint64_t>(maximum);
    const std::uint64_t width = maximum > minimum ? high - low : low - high;
    const std::uint64_t offset = width >= static_cast<std::uint64_t>(INT64_MAX) ? x : x % width;
    return static_cast<std::int64_t>(low + offset);
}

float Faker::Number::randomFloat(float minimum, float maximum) const {
    const float u = uniformBelowLargest<float, 24>(random(), FLT_MAX) / FLT_MAX;
    return u * (maximum - minimum) + minimum;
}

double Faker::Number::randomDouble(double minimum, double maximum) const {
    const double u = uniformBelowLargest<double, 53>(random(), DBL_MAX) / DBL_MAX;
    return u * (maximum - minimum) + minimum;
}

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
