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

    // minimum to maximum - 1; minimum when both are equal.
    std::int64_t randomInt(std::int64_t minimum, std::int64_t maximum) const;
    // Below the maximum.
    float randomFloat(float minimum, float maximum) const;
    // Below the maximum.
    double randomDouble(double minimum, double maximum) const;
    // May reach the maximum, rarely.
    double randomCGFloat(double minimum, double maximum) const;
    bool randomBool() const;
    // The next of an increasing series of identifiers, starting at 1.
    std::int64_t increasingUniqueId() const;

private:
    mutable std::atomic<std::int64_t> m_lastUsedId{0};
};

} // namespace mimicore
