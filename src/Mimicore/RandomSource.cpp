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

std::uint64_t osSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

} // namespace

RandomSource::RandomSource() : RandomSource(osSeed()) {}

RandomSource::RandomSource(std::uint64_t seed) : m_state(splitMix(seed)) {}

RandomSource::RandomSource(ReplacedDraws replaced) : RandomSource(replaced.seed) {
    m_replaced = true;
}

// The threshold is 2^64 mod bound; for a bound above a quarter of 2^64 (a draw below the largest signed
// integer, say) a few subtractions find it without a division.
__extension__ std::uint64_t RandomSource::belowRejecting(std::uint64_t bound, unsigned __int128 product) {
    if (bound == 0)
        return 0;
    std::uint64_t threshold = 0 - bound;
    if (bound > UINT64_MAX / 4) {
        while (threshold >= bound)
            threshold -= bound;
    } else {
        threshold %= bound;
    }
    while (static_cast<std::uint64_t>(product) < threshold)
        product = static_cast<unsigned __int128>(next64()) * bound;
    return static_cast<std::uint64_t>(product >> 64);
}

std::int64_t RandomSource::inRange(std::int64_t low, std::int64_t high) {
    if (high <= low)
        return low;
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    const std::uint64_t offset = span == UINT64_MAX ? next64() : below(span + 1);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + offset);
}


void RandomSource::fillLetters(char* text, std::size_t count) {
    // A draw below the largest signed integer: 63 random bits, drawn again in the one case that reaches it.
    withDraws([&](auto& next) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t draw = next() >> 1;
            while (draw == static_cast<std::uint64_t>(INT64_MAX))
                draw = next() >> 1;
            text[i] = static_cast<char>('a' + draw % 25);
        }
    });
}

void appendRandomLetters(RandomSource& random, long long count, TextBuffer& out) {
    if (count < 1)
        return;
    random.fillLetters(out.extend(static_cast<std::size_t>(count)), static_cast<std::size_t>(count));
}

std::string randomLetters(RandomSource& random, long long count) {
    TextBuffer letters;
    appendRandomLetters(random, count, letters);
    return letters.str();
}

} // namespace mimicore
