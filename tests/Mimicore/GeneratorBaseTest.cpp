// SPDX-License-Identifier: MIT
#include "MimicoreSupport.h"

#include "Mimicore/Mimicore.h"
#include "Mimicore/TextCase.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace mimicore::test {
namespace {

// The empty middle list of buzzwords adds neither a word nor a space to a catch phrase, and bs is
// a flat list, so the list-of-lists reader gives empty text for it.
const std::string fixture = R"({
  "company": {"buzzwords": [["Adaptive", "Lean"], [], ["modular"]], "bs": ["plain", "list"]}
})";

TEST(GeneratorBaseTest, FillsPlaceholdersByPattern) {
    const Faker faker = fixtureFaker(fixture);
    const Faker::Generator& base = faker.address();
    const struct {
        const char* pattern;
        const char* shape;
    } cases[] = {
        {"###", "[0-8][0-9][0-9]"},
        {"a-##", "a-[0-9][0-9]"},
        {"", ""},
        {"?\?-#", "[A-Z][A-Z]-#"}, // letters only; the "#" stays for the digit fill
    };
    for (int round = 0; round < 50; ++round) {
        for (const auto& c : cases) {
            // A pattern holding a "?" goes to the letter fill; any other, the empty one included,
            // goes to the digit fill.
            const std::string filled = std::string(c.pattern).find('?') != std::string::npos
                                           ? base.fillLetters(c.pattern)
                                           : base.fillDigits(c.pattern);
            EXPECT_TRUE(std::regex_match(filled, std::regex(c.shape))) << c.pattern << " -> " << filled;
        }
        EXPECT_TRUE(std::regex_match(base.fillDigitsAndLetters("#?"), std::regex("[0-8][A-Z]")));
    }
}

TEST(GeneratorBaseTest, KeepsWordCharacters) {
    const Faker faker = fixtureFaker(fixture);
    // Spaces, commas, the ampersand and the non-ASCII "é" are dropped, while letters, digits and
    // the underscore stay.
    EXPECT_EQ(faker.company().keepWordCharacters("Smith, Jones & Co_2 Café"), "SmithJonesCo_2Caf");
    EXPECT_EQ(faker.company().keepWordCharacters(""), "");
}

TEST(GeneratorBaseTest, CombinesOneWordOfEachList) {
    const Faker faker = fixtureFaker(fixture);
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
        seen.insert(faker.company().catchPhrase());
    // A hundred draws are expected to reach both first words, and the one word of the third list
    // always follows.
    EXPECT_EQ(seen, (std::set<std::string>{"Adaptive modular", "Lean modular"}));
    EXPECT_EQ(faker.company().bs(), ""); // a plain list is no list of lists
    EXPECT_EQ(faker.company().wordsFromLists("company.missing"), "");
}

// Seed 5 fixes the run; zero or negative counts give empty text, and 5000 draws must hit all 25
// letters from a to y and never give a z.
TEST(GeneratorBaseTest, RandomLettersAreAToY) {
    RandomSource random(5);
    EXPECT_EQ(randomLetters(random, 0), "");
    EXPECT_EQ(randomLetters(random, -3), "");
    const std::string letters = randomLetters(random, 5000);
    ASSERT_EQ(letters.size(), 5000u);
    EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnopqrstuvwxy"), std::string::npos);
    EXPECT_EQ(std::set<char>(letters.begin(), letters.end()).size(), 25u);
}

// The full Unicode mappings of the root locale: context (the Greek final sigma), length changes (the dotted
// capital I keeps its dot as a combining mark) and every cased script.
TEST(GeneratorBaseTest, LowerCasingFollowsTheFullUnicodeRules) {
    const struct {
        const char* text;
        const char* lowered;
    } cases[] = {
        {"O'NEIL Ärger ÉCOLE ŁÓDŹ", "o'neil ärger école łódź"},
        {"ȘTEFAN ΣΟΦΊΑ ΆΝΝΑ", "ștefan σοφία άννα"},
        {"ΟΔΥΣΣΕΥΣ Ή ΌΛΟΙ", "οδυσσευς ή όλοι"},
        {"İlker IŞIK", "i\u0307lker işik"}, // no Turkish rules: dotless I is for a Turkish locale only
        {"Ǆemal ǅemal ǇUBA Ǌegoš", "ǆemal ǆemal ǉuba ǌegoš"},
        {"ԱՐԱՄ Հովհաննիսյան", "արամ հովհաննիսյան"},
        {"ДОМ ЁЛКА Ђорђе ЇЖАК Ӂ", "дом ёлка ђорђе їжак ӂ"},
        {"ᲒᲘᲝᲠᲒᲘ", "გიორგი"},
        {"", ""},
        {"already lower 123", "already lower 123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lowercased(c.text), c.lowered) << c.text;
}

// Title case differs from upper case for digraphs ("ǆ" becomes "ǅ", not "Ǆ"), one character may
// become two ("ß" to "Ss", "ﬁ" to "Fi"), and the rest of the text, "DONE" included, is left as it
// is.
TEST(GeneratorBaseTest, CapitalizingMapsOnlyTheFirstCharacterToTitleCase) {
    const struct {
        const char* text;
        const char* capitalized;
    } cases[] = {
        {"élan", "Élan"},   {"lorem ipsum.", "Lorem ipsum."}, {".", "."},         {"", ""},
        {"ǆemal", "ǅemal"}, {"ßen DONE", "Ssen DONE"},        {"ﬁx", "Fix"},      {"σοφία", "Σοφία"},
        {"ἀρχή", "Ἀρχή"},   {"ijs", "Ijs"},                   {"abc", "Abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(capitalizedFirst(c.text), c.capitalized) << c.text;
}

// Two fakers on the same seed, called in the same interleaved order, must give equal names and
// equal numbers at every step.
TEST(GeneratorBaseTest, ASeedRepeatsTheRun) {
    const std::string data = R"({"name": {"first_name": ["Ann", "Bo", "Cy", "Di", "Ed"]}})";
    const Faker first = fixtureFaker(data, 42);
    const Faker second = fixtureFaker(data, 42);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(first.name().firstName(), second.name().firstName());
        EXPECT_EQ(first.number().randomInt(0, 1000), second.number().randomInt(0, 1000));
    }
}

} // namespace
} // namespace mimicore::test
