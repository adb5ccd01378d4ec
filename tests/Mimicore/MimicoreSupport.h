// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Faker.h"
#include "Mimicore/Provider.h"
#include "Mimicore/RandomSource.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace mimicore::test {

// A provider that already holds the bytes of a locale, so no file is read.
inline Provider providerWith(const std::string& locale, const std::string& json) {
    Provider provider;
    provider.storeLocaleData(locale, json);
    return provider;
}

// A Faker over a tiny "en" locale given as the JSON text of its "faker" object.
inline Faker fixtureFaker(const std::string& fakerObject, std::uint64_t seed = 7) {
    return Faker("en",
                 {std::make_shared<RandomSource>(seed), providerWith("en", R"({"en":{"faker":)" + fakerObject + "}}")});
}

// Hands out scripted 64-bit draws, then falls back to a seeded sequence.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<std::uint64_t> draws)
        : RandomSource(ReplacedDraws{}), m_draws(std::move(draws)) {}

protected:
    std::uint64_t replacedNext64() override {
        if (m_draws.empty())
            return generated();
        const std::uint64_t draw = m_draws.front();
        m_draws.pop_front();
        return draw;
    }

private:
    std::deque<std::uint64_t> m_draws;
};

} // namespace mimicore::test
