// SPDX-License-Identifier: MIT
#include "Mimicore/Drand48.h"

#include <mutex>

namespace mimicore {

namespace {

// The unseeded state and constants of the C library's 48-bit generator: x' = (a x + c) mod 2^48.
constexpr std::uint64_t initialState = 0x1234ABCD330EULL;
constexpr std::uint64_t multiplier = 0x5DEECE66DULL;
constexpr std::uint64_t increment = 0xBULL;
constexpr std::uint64_t mask = (1ULL << 48) - 1;

std::mutex sequenceLock;
std::uint64_t sequenceState = initialState;

} // namespace

double Drand48::next() {
    std::uint64_t state;
    {
        const std::lock_guard lock(sequenceLock);
        sequenceState = (multiplier * sequenceState + increment) & mask;
        state = sequenceState;
    }
    return static_cast<double>(state) * 0x1.0p-48;
}

void Drand48::restart() {
    const std::lock_guard lock(sequenceLock);
    sequenceState = initialState;
}

} // namespace mimicore
