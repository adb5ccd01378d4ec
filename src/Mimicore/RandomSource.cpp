// SPDX-License-Identifier: MIT
#include "Mimicore/RandomSource.h"

#include <random>

namespace mimicore {

namespace {

std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

__extension__ using UInt128 = unsigned __int128;

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

std::uint64_t osSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

} // namespace

RandomSource::RandomSource() : RandomSource(osSeed()) {}

RandomSource::RandomSource(std::uint64_t seed) {
    for (auto& word : m_state)
        word = splitMix(seed);
}

// xoshiro256**: fast, 256 bits of state, passes the usual statistical batteries.
std::uint64_t RandomSource::next64() {
    const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 45);
    return result;
}

// Lemire's multiply-and-reject: no modulo bias, one multiplication in the common case.
std::uint64_t RandomSource::below(std::uint64_t bound) {
    if (bound == 0)
        return 0;
    UInt128 product = static_cast<UInt128>(next64()) * bound;
    auto low = static_cast<std::uint64_t>(product);
    if (low < bound) {
        const std::uint64_t threshold = (0 - bound) % bound;
        while (low < threshold) {
            product = static_cast<UInt128>(next64()) * bound;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

std::int64_t RandomSource::inRange(std::int64_t low, std::int64_t high) {
    if (high <= low)
        return low;
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    const std::uint64_t offset = span == UINT64_MAX ? next64() : below(span + 1);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + offset);
}

std::string randomLetters(RandomSource& random, long long count) {
    std::string letters;
    if (count < 1)
        return letters;
    letters.resize(static_cast<std::size_t>(count));
    constexpr std::uint64_t largestSigned = static_cast<std::uint64_t>(INT64_MAX);
    for (char& letter : letters)
        letter = static_cast<char>('a' + random.below(largestSigned) % 25);
    return letters;
}

} // namespace mimicore
