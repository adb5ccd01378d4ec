// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <atomic>
#include <cstdint>

namespace mimicore {

// Random numbers in a range. Reads no locale data.
class Faker::Number : public Faker::Generator {
public:
    using Generator::Generator;

    // minimum to maximum - 1; minimum when both are equal. minimum + (x mod width) for x uniform in
    // [0, 2^63 - 2]; a width below 2^63 - 1 is drawn directly, uniform over the same values without the slight
    // bias of the modulo and without its division. Equal bounds would divide by zero, so they give the minimum.
    // Inline, since number columns make one for every cell.
    std::int64_t randomInt(std::int64_t minimum, std::int64_t maximum) const {
        if (minimum == maximum)
            return minimum;
        const auto low = static_cast<std::uint64_t>(minimum);
        const auto high = static_cast<std::uint64_t>(maximum);
        const std::uint64_t width = maximum > minimum ? high - low : low - high;
        constexpr auto largestDraw = static_cast<std::uint64_t>(INT64_MAX);
        const std::uint64_t offset = random().below(width >= largestDraw ? largestDraw : width);
        return static_cast<std::int64_t>(low + offset);
    }
    // u x (maximum - minimum) + minimum with u uniform in [0, 1) in steps of 2^-24 (single precision) or 2^-53
    // (double precision): 24 or 53 random bits, so below the maximum. Inline, as randomInt.
    float randomFloat(float minimum, float maximum) const {
        const float u = static_cast<float>(random().next64() >> 40) * 0x1.0p-24f;
        return u * (maximum - minimum) + minimum;
    }
    double randomDouble(double minimum, double maximum) const {
        const double u = static_cast<double>(random().next64() >> 11) * 0x1.0p-53;
        return u * (maximum - minimum) + minimum;
    }
    // May reach the maximum, rarely.
    double randomCGFloat(double minimum, double maximum) const;
    bool randomBool() const;
    // The next of an increasing series of identifiers, starting at 1.
    std::int64_t increasingUniqueId() const;

private:
    mutable std::atomic<std::int64_t> m_lastUsedId{0};
};

} // namespace mimicore
