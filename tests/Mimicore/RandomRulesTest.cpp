// SPDX-License-Identifier: MIT
#include "MimicoreSupport.h"

#include "Mimicore/Drand48.h"
#include "Mimicore/Mimicore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <thread>

namespace mimicore::test {
namespace {

// Draws 3000 four-digit subscriber numbers and splits the first digit from the other three. The
// first position must show exactly the digits 0 through 8, so a 9 there fails, and so does a digit
// that never turns up. The later positions must show all ten digits.
TEST(RandomRulesTest, FirstDigitIsNeverNine) {
    const Faker faker = fixtureFaker("{}");
    std::set<char> first, later;
    for (int i = 0; i < 3000; ++i) {
        const std::string digits = faker.phoneNumber().subscriberNumber();
        ASSERT_EQ(digits.size(), 4u);
        first.insert(digits[0]);
        later.insert(digits.begin() + 1, digits.end());
    }
    EXPECT_EQ(first, (std::set<char>{'0', '1', '2', '3', '4', '5', '6', '7', '8'}));
    EXPECT_EQ(later.size(), 10u);
}

// Pools every character from 300 rounds of three generators. The pool must hold exactly 25
// distinct characters and no 'z'.
TEST(RandomRulesTest, LettersAreNeverZ) {
    const Faker faker = fixtureFaker("{}");
    std::set<char> seen;
    for (int i = 0; i < 300; ++i) {
        // The braced list is evaluated left to right, so each round calls lorem characters(100),
        // then character(), then password(8, 16), once each.
        for (const std::string& text :
             {faker.lorem().characters(100), faker.lorem().character(), faker.internet().password(8, 16)})
            seen.insert(text.begin(), text.end());
    }
    EXPECT_EQ(seen.count('z'), 0u);
    EXPECT_EQ(seen.size(), 25u);
}

TEST(RandomRulesTest, IpAddressesRepeatOneValue) {
    const Faker faker = fixtureFaker("{}");
    const std::regex v4(R"((\d+)\.\1\.\1\.\1)");
    // Eight groups in all, each equal to the first: either "0", or one to four uppercase hex
    // digits with no leading zero, e.g. "1A:1A:1A:1A:1A:1A:1A:1A".
    const std::regex v6("(0|[1-9A-F][0-9A-F]{0,3})(:\\1){7}");
    for (int i = 0; i < 2000; ++i) {
        std::smatch match;
        const std::string address = faker.internet().ipV4Address();
        ASSERT_TRUE(std::regex_match(address, match, v4)) << address;
        const int value = std::stoi(match[1]);
        EXPECT_GE(value, 2);
        EXPECT_LE(value, 254);
        const std::string address6 = faker.internet().ipV6Address();
        ASSERT_TRUE(std::regex_match(address6, v6)) << address6;
    }
}

TEST(RandomRulesTest, PricesStayBelowAHundredWithTwoDecimals) {
    const Faker faker = fixtureFaker("{}");
    for (int i = 0; i < 5000; ++i) {
        const double price = faker.commerce().price();
        ASSERT_GE(price, 0.0);
        ASSERT_LE(price, 99.99);
        // Price times 100 must lie within 1e-6 of a whole number, so 12.34 passes and 12.345
        // fails.
        EXPECT_NEAR(price * 100, std::round(price * 100), 1e-6);
    }
    // The largest draw, 2^32 - 2, gives 99.99.
    auto scripted = std::make_shared<ScriptedRandom>(std::deque<std::uint64_t>{~0ULL});
    // Feeds the scripted all-ones value to price() through a faker whose locale has an empty faker
    // section.
    const Faker top("en", {scripted, providerWith("en", R"({"en":{"faker":{}}})")});
    EXPECT_DOUBLE_EQ(top.commerce().price(), 99.99);
}

TEST(RandomRulesTest, NumbersStayInTheirRanges) {
    const Faker faker = fixtureFaker("{}");
    std::set<std::int64_t> ints;
    for (int i = 0; i < 20000; ++i) {
        // randomInt, randomFloat and randomDouble must stay below their upper bound; only
        // randomCGFloat may reach it.
        const std::int64_t n = faker.number().randomInt(0, 1000);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 1000);
        ints.insert(n);
        const float f = faker.number().randomFloat(0, 1000);
        ASSERT_TRUE(f >= 0 && f < 1000) << f;
        const double d = faker.number().randomDouble(0, 1000);
        ASSERT_TRUE(d >= 0 && d < 1000) << d;
        const double g = faker.number().randomCGFloat(0, 1000);
        ASSERT_TRUE(g >= 0 && g <= 1000) << g;
    }
    // 20000 draws over 1000 values must hit more than 990 of them, which catches a generator stuck
    // on part of the range.
    EXPECT_GT(ints.size(), 990u);
    // A range of one value, (5, 5) or (-10, -9), leaves only the lower bound as a possible result.
    EXPECT_EQ(faker.number().randomInt(5, 5), 5);
    EXPECT_EQ(faker.number().randomInt(-10, -9), -10);
    // On this faker the ids run 1, 2, ..., one step per call.
    EXPECT_EQ(faker.number().increasingUniqueId(), 1);
    EXPECT_EQ(faker.number().increasingUniqueId(), 2);
}

// The extreme draws: the largest integer draw stays below the maximum, a 32-bit draw that rounds up to 2^32
// gives the maximum itself, and the largest double and float draws stay below it.
TEST(RandomRulesTest, ExtremeDrawsKeepTheStatedBounds) {
    // The locale for these fakers: an "en" entry whose "faker" object is empty.
    const std::string empty = R"({"en":{"faker":{}}})";
    {
        auto scripted = std::make_shared<ScriptedRandom>(std::deque<std::uint64_t>{~0ULL});
        const Faker faker("en", {scripted, providerWith("en", empty)});
        // The all-ones draw maps to 999, the top of the half-open range 0..1000.
        EXPECT_EQ(faker.number().randomInt(0, 1000), 999);
    }
    {
        auto scripted = std::make_shared<ScriptedRandom>(std::deque<std::uint64_t>{~0ULL});
        const Faker faker("en", {scripted, providerWith("en", empty)});
        EXPECT_EQ(faker.number().randomCGFloat(0, 1000), 1000.0);
    }
    {
        // One all-ones value for each of the two calls below.
        auto scripted = std::make_shared<ScriptedRandom>(std::deque<std::uint64_t>{~0ULL, ~0ULL});
        const Faker faker("en", {scripted, providerWith("en", empty)});
        EXPECT_LT(faker.number().randomDouble(0, 1000), 1000.0);
        EXPECT_LT(faker.number().randomFloat(0, 1000), 1000.0f);
    }
}

// After seed48 has set the C library's state, the faker's latitude and longitude must equal
// drand48() * 180 - 90 and drand48() * 360 - 180, in that alternating order, for 100 pairs. A draw
// of 0.5 gives latitude 0 and longitude 0.
TEST(RandomRulesTest, LatitudeAndLongitudeFollowTheCLibrarySequence) {
    unsigned short initial[3] = {0x330E, 0xABCD, 0x1234};
    seed48(initial);
    // restart comes after seed48 and before the faker is built, the order the comparison below
    // depends on.
    Drand48::restart();
    const Faker faker = fixtureFaker("{}");
    for (int i = 0; i < 100; ++i) {
        EXPECT_DOUBLE_EQ(faker.address().latitude(), drand48() * 180 - 90);
        EXPECT_DOUBLE_EQ(faker.address().longitude(), drand48() * 360 - 180);
    }
}

// Two threads drawing at once take each value of the one sequence exactly once.
TEST(RandomRulesTest, TheSharedSequenceIsSafeAcrossThreads) {
    constexpr int perThread = 20000;
    Drand48::restart();
    // A multiset keeps repeated values, so a value drawn twice or skipped shows up, while it
    // ignores which thread drew which value and in what order.
    std::multiset<double> expected;
    for (int i = 0; i < 2 * perThread; ++i)
        expected.insert(Drand48::next());
    // Restarting again makes the two threads share out the same 40000-value prefix that was just
    // recorded.
    Drand48::restart();
    std::vector<double> a(perThread), b(perThread);
    std::thread first([&a] {
        for (double& v : a)
            v = Drand48::next();
    });
    std::thread second([&b] {
        for (double& v : b)
            v = Drand48::next();
    });
    first.join();
    second.join();
    std::multiset<double> drawn(a.begin(), a.end());
    drawn.insert(b.begin(), b.end());
    EXPECT_EQ(drawn, expected);
}

TEST(RandomRulesTest, BelowHasNoBiasAndKeepsItsBound) {
    // A fixed seed makes the counts repeat from run to run.
    RandomSource random(11);
    std::vector<int> counts(3);
    for (int i = 0; i < 30000; ++i)
        ++counts[random.below(3)];
    for (int count : counts)
        EXPECT_NEAR(count, 10000, 500);
    // below(0) and below(1) both give 0. inRange gives its first argument when the range holds one
    // value (4, 4) or is inverted (4, 2).
    EXPECT_EQ(random.below(0), 0u);
    EXPECT_EQ(random.below(1), 0u);
    EXPECT_EQ(random.inRange(4, 4), 4);
    EXPECT_EQ(random.inRange(4, 2), 4);
}

} // namespace
} // namespace mimicore::test
