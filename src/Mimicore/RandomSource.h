// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/TextBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace mimicore {

// The uniform random source of the generators. One per Faker, used by one thread at a time. Seeded from the
// operating system unless a seed is given (tests give one to repeat a run). A test may derive from it to
// script exact draws (ReplacedDraws). The draws are inline, since the generators make tens of millions of
// them a second; the fills that make many draws at once hold the state in registers meanwhile instead of
// writing and reading it back for every draw.
class RandomSource {
public:
    RandomSource();
    explicit RandomSource(std::uint64_t seed);
    virtual ~RandomSource() = default;

    // 64 uniformly random bits; every other draw is made from these.
    std::uint64_t next64() { return m_replaced ? replacedNext64() : generated(); }

    std::uint32_t next32() { return static_cast<std::uint32_t>(next64() >> 32); }
    // Uniform in [0, bound) without modulo bias; 0 when bound is 0.
    std::uint64_t below(std::uint64_t bound) {
        __extension__ using UInt128 = unsigned __int128;
        const UInt128 product = static_cast<UInt128>(next64()) * bound;
        if (static_cast<std::uint64_t>(product) < bound) [[unlikely]]
            return belowRejecting(bound, product);
        return static_cast<std::uint64_t>(product >> 64);
    }
    // below() of each bound, in order, with the state held in registers between the draws.
    template <std::size_t count>
    std::array<std::uint64_t, count> belowEach(const std::array<std::uint64_t, count>& bounds) {
        std::array<std::uint64_t, count> drawn{};
        withDraws([&](auto& next) {
            for (std::size_t i = 0; i < count; ++i)
                drawn[i] = drawBelow(next, bounds[i]);
        });
        return drawn;
    }
    // Uniform in [low, high], both included; low when high < low.
    std::int64_t inRange(std::int64_t low, std::int64_t high);
    bool coin() { return (next64() >> 63) != 0; }

    // Writes a uniformly drawn decimal digit at each place of text marked in places (bit i stands for text[i]),
    // "0" to "8" at the place 0 when that is where a whole text starts; and a letter "A" to "Z" at each place.
    // Four places share one 64-bit draw, each taking 16 of its bits by Lemire's multiply-and-reject, which
    // keeps every place exactly uniform and independent.
    void fillDigitPlaces(char* text, std::uint64_t places, bool startsText = true) {
        fillPlaces<10, '0'>(text, places, startsText ? 9 : 10);
    }
    void fillLetterPlaces(char* text, std::uint64_t places) { fillPlaces<26, 'A'>(text, places, 26); }
    // The same digits at four given positions of text (the first drawing "0" to "8" when firstBase is 9),
    // always all four, from one 64-bit draw: the same steps for every text, so none of them is mispredicted.
    void fillDigitSlots(char* text, const std::array<std::uint8_t, 4>& slots, std::uint32_t firstBase) {
        auto next = [this] { return next64(); };
        std::uint64_t bits = next();
        for (std::size_t k = 0; k < slots.size(); ++k, bits >>= 16)
            text[slots[k]] = static_cast<char>('0' + chunkBelow(next, bits, k == 0 ? firstBase : 10));
    }
    // count letters "a" to "y": a draw below the largest signed integer, modulo 25, for each.
    void fillLetters(char* text, std::size_t count);

    static std::shared_ptr<RandomSource> makeShared() { return std::make_shared<RandomSource>(); }

    // Runs use with a function giving the draws of next64(), from a copy of the state in local variables,
    // written back afterwards, unless the draws are replaced: for loops that draw and write characters, which
    // could otherwise alias the state and force it to be read back after every write.
    template <typename Use> void withDraws(Use use) {
        if (m_replaced) {
            auto next = [this] { return next64(); };
            use(next);
            return;
        }
        std::uint64_t state = m_state;
        auto next = [&state] { return step(state); };
        use(next);
        m_state = state;
    }
    // below() over a given source of draws (withDraws).
    template <typename Next> static std::uint64_t drawBelow(Next& next, std::uint64_t bound) {
        __extension__ using UInt128 = unsigned __int128;
        UInt128 product = static_cast<UInt128>(next()) * bound;
        if (static_cast<std::uint64_t>(product) < bound) [[unlikely]] {
            const std::uint64_t threshold = (0 - bound) % bound;
            while (static_cast<std::uint64_t>(product) < threshold)
                product = static_cast<UInt128>(next()) * bound;
        }
        return static_cast<std::uint64_t>(product >> 64);
    }

protected:
    // For a subclass whose draws replace the generated ones: next64() then returns replacedNext64().
    struct ReplacedDraws {
        std::uint64_t seed = 1;
    };
    explicit RandomSource(ReplacedDraws replaced);
    virtual std::uint64_t replacedNext64() { return generated(); }

    // The generated sequence: wyrand, a 64-bit counter mixed by one wide multiplication. It passes the usual
    // statistical batteries, and its one word of state makes a draw the cheapest of its kind, which the
    // number kinds (one draw a value) feel most.
    std::uint64_t generated() { return step(m_state); }

private:
    static std::uint64_t step(std::uint64_t& state) {
        __extension__ using UInt128 = unsigned __int128;
        state += 0xA0761D6478BD642FULL;
        const UInt128 product = static_cast<UInt128>(state) * (state ^ 0xE7037ED1A0B428DBULL);
        return static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
    }

    // A draw below base from the low 16 bits of bits, redrawn from fresh bits in the rare case Lemire's method
    // rejects; 2^16 mod base is below base, so only a product whose low half is below base may need it.
    template <typename Next> static std::uint32_t chunkBelow(Next& next, std::uint64_t bits, std::uint32_t base) {
        std::uint32_t product = static_cast<std::uint32_t>(bits & 0xFFFF) * base;
        if ((product & 0xFFFF) < base) [[unlikely]] {
            const std::uint32_t threshold = (65536u - base) % base;
            while ((product & 0xFFFF) < threshold)
                product = static_cast<std::uint32_t>(next() & 0xFFFF) * base;
        }
        return product >> 16;
    }
    template <std::uint32_t base, char zero>
    void fillPlaces(char* text, std::uint64_t places, std::uint32_t firstBase) {
        withDraws([&](auto& next) {
            std::uint64_t bits = 0;
            int chunksLeft = 0;
            for (; places != 0; places &= places - 1, bits >>= 16, --chunksLeft) {
                if (chunksLeft == 0) {
                    bits = next();
                    chunksLeft = 4;
                }
                const int i = __builtin_ctzll(places);
                text[i] = static_cast<char>(zero + chunkBelow(next, bits, i == 0 ? firstBase : base));
            }
        });
    }
    // Lemire's multiply-and-reject, past its first product: rare, so out of line.
    __extension__ std::uint64_t belowRejecting(std::uint64_t bound, unsigned __int128 product);

    bool m_replaced = false;
    std::uint64_t m_state = 0;
};

// count random lower-case letters "a" to "y" (never "z": the draw is taken modulo 25); empty below 1.
std::string randomLetters(RandomSource& random, long long count);
// The same letters appended to out.
void appendRandomLetters(RandomSource& random, long long count, TextBuffer& out);

} // namespace mimicore
