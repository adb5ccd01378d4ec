// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace mimicore {

// The C library's 48-bit linear congruential sequence (drand48), never seeded, shared by the whole process
// behind a lock so that generators on several threads draw one sequence without racing. Latitude and longitude
// come from it, so every run draws the same sequence of them.
class Drand48 {
public:
    // The next value of the sequence, uniform in [0, 1).
    static double next();
    // Starts the sequence again from its unseeded state, as at process start (for tests).
    static void restart();
};

} // namespace mimicore
