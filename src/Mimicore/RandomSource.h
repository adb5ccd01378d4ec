// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mimicore {

// The uniform random source of the generators. One per Faker, used by one thread at a time. Seeded from the
// operating system unless a seed is given (tests give one to repeat a run); tests may also derive from it and
// replace next64() to script exact draws.
class RandomSource {
public:
    RandomSource();
    explicit RandomSource(std::uint64_t seed);
    virtual ~RandomSource() = default;

    // 64 uniformly random bits; every other draw is made from these.
    virtual std::uint64_t next64();

    std::uint32_t next32() { return static_cast<std::uint32_t>(next64() >> 32); }
    // Uniform in [0, bound) without modulo bias; 0 when bound is 0.
    std::uint64_t below(std::uint64_t bound);
    // Uniform in [low, high], both included; low when high < low.
    std::int64_t inRange(std::int64_t low, std::int64_t high);
    bool coin() { return (next64() >> 63) != 0; }

    static std::shared_ptr<RandomSource> makeShared() { return std::make_shared<RandomSource>(); }

private:
    std::uint64_t m_state[4];
};

// count random lower-case letters "a" to "y" (never "z": the draw is taken modulo 25); empty below 1.
std::string randomLetters(RandomSource& random, long long count);

} // namespace mimicore
