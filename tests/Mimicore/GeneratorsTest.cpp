// SPDX-License-Identifier: MIT
#include "MimicoreSupport.h"

#include "Mimicore/DateFormatter.h"
#include "Mimicore/Mimicore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <regex>
#include <set>

namespace mimicore::test {
namespace {

// Each entry feeds one generator below: single strings where one fixed answer is checked, patterns
// of "#" and "?" where shapes are checked, and a short separator for joining departments.
const std::string fixture = R"({
  "address": {"building_number": "##?", "postcode": "#####", "postcode_by_state": {"CA": "9####"},
              "street_address": "#{building_number} #{street_name}", "street_name": "Main Street",
              "secondary_address": "Apt. ##"},
  "name": {"first_name": ["Ann"], "last_name": ["O'Neil"],
           "title": {"descriptor": "Senior", "level": "Payroll", "job": "Clerk"}},
  "company": {"name": ["Smith-Jones Partners"]},
  "business": {"credit_card_numbers": ["4111-####"]},
  "commerce": {"department": ["Books", "Music", "Toys"]},
  "bank": {"ibanDetails": {"bankCountryCode": "GB", "ibanLetterCode": "??", "ibanDigits": "####"}},
  "app": {"version": "#.#.#"},
  "internet": {"domain_suffix": "com"},
  "lorem": {"words": ["lorem"]},
  "separator": " & "
})";

TEST(AddressGeneratorTest, FillsAndChoosesItsPatterns) {
    const Faker faker = fixtureFaker(fixture);
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(std::regex_match(faker.address().buildingNumber(), std::regex("[0-8][0-9][A-Z]")));
        EXPECT_TRUE(std::regex_match(faker.address().zipCode(), std::regex("[0-8][0-9]{4}")));
        EXPECT_TRUE(std::regex_match(faker.address().zipCode("CA"), std::regex("9[0-9]{4}")));
        // A "#" that arrives through a reference is filled; "?" in a street address is not.
        EXPECT_TRUE(std::regex_match(faker.address().streetAddress(), std::regex("[0-8][0-9]\\? Main Street")));
        EXPECT_TRUE(
            std::regex_match(faker.address().streetAddress(true), std::regex(".* Main Street Apt\\. [0-9]{2}")));
    }
    // A state without its own postcode pattern, and a key the data lacks, both give empty text.
    EXPECT_EQ(faker.address().zipCode("NV"), "");
    EXPECT_EQ(faker.address().city(), "");
}

TEST(AddressGeneratorTest, CoordinatesStayWithinTheRadius) {
    const Faker faker = fixtureFaker(fixture);
    for (int i = 0; i < 1000; ++i) {
        // With a radius of 100 every point lies within 100/111300 degrees of the centre (0, 0); a
        // zero radius returns the centre exactly.
        const auto point = faker.address().coordinate(100, 0, 0);
        EXPECT_LE(std::hypot(point.latitude, point.longitude), 100.0 / 111300 + 1e-12);
        const auto centre = faker.address().coordinate(0, 48.5, -3.25);
        EXPECT_EQ(centre.latitude, 48.5);
        EXPECT_EQ(centre.longitude, -3.25);
    }
    // Longitudes stretch with the centre's latitude.
    double widest = 0;
    for (int i = 0; i < 1000; ++i)
        widest = std::max(widest, std::abs(faker.address().coordinate(1000, 60, 0).longitude));
    EXPECT_GT(widest, 1000.0 / 111300 * 1.5);
    EXPECT_LE(widest, 1000.0 / 111300 * 2 + 1e-9);
}

TEST(PersonAndCompanyGeneratorsTest, JoinAndReadTheirEntries) {
    const Faker faker = fixtureFaker(fixture);
    // The three title parts are joined by single spaces, so empty data still gives the two spaces,
    // as does a product name of three missing parts.
    EXPECT_EQ(faker.name().title(), "Senior Payroll Clerk");
    EXPECT_EQ(fixtureFaker("{}").name().title(), "  ");
    EXPECT_EQ(fixtureFaker("{}").commerce().productName(), "  ");
    EXPECT_EQ(faker.business().creditCardNumber(), "4111-####"); // stored whole, never filled
    EXPECT_TRUE(std::regex_match(faker.app().version(), std::regex("[0-8]\\.[0-9]\\.[0-9]")));
}

// Whatever today is, a card expires at the end of one of the next 60 months, each of them drawn.
TEST(PersonAndCompanyGeneratorsTest, ExpiryDatesAreMonthEndsOfTheComingYears) {
    using namespace std::chrono;
    const Faker faker = fixtureFaker("{}");
    // The days cover a leap day, the day before it, month ends, a year end, a first of the month
    // and a far year.
    const year_month_day todays[] = {2024y / February / 29, 2024y / February / 28, 2025y / January / 31,
                                     2025y / December / 31, 2026y / March / 1,     2099y / June / 15};
    for (const year_month_day today : todays) {
        // The last allowed expiry is the end of the month sixty months on; for 2024-02-29 that is
        // 2029-02-28.
        const year_month_day latest{(today.year() / today.month() + months(60)) / last};
        std::set<int> monthsAhead;
        for (int i = 0; i < 3000; ++i) {
            const year_month_day expiry = faker.business().creditCardExpiryDate(today);
            ASSERT_TRUE(expiry.ok());
            ASSERT_GT(sys_days(expiry), sys_days(today)) << DateFormatter().string(expiry);
            ASSERT_LE(sys_days(expiry), sys_days(latest)) << DateFormatter().string(expiry);
            EXPECT_EQ(expiry, year_month_day(expiry.year() / expiry.month() / last));
            // Months ahead of today, e.g. today 2025-12-31 and expiry 2026-01-31 give 12 + 1 - 12
            // = 1.
            monthsAhead.insert((int(expiry.year()) - int(today.year())) * 12 + int(unsigned(expiry.month()))
                               - int(unsigned(today.month())));
        }
        // For a month-end today such as 2025-01-31, the current month fails the later-than-today
        // check, so sixty distinct offsets can only be 1 to 60, each drawn at least once in 3000
        // draws.
        EXPECT_EQ(monthsAhead.size(), 60u) << DateFormatter().string(today);
    }
}

// Without a date given, today is the user's own; the text form ("yyyy-MM-dd") gives the same month ends.
TEST(PersonAndCompanyGeneratorsTest, ExpiryDatesFollowTheUsersToday) {
    using namespace std::chrono;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The local calendar day, built the same way the comment says the generator takes the user's
    // today.
    const year_month_day today{year(local.tm_year + 1900) / month(unsigned(local.tm_mon + 1))
                               / day(unsigned(local.tm_mday))};
    const Faker faker = fixtureFaker("{}");
    std::set<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        TextBuffer text;
        // The text overload writes into the buffer; reading it back with DateFormatter shows it is
        // a well-formed date.
        faker.business().creditCardExpiryDate(text);
        const std::optional<year_month_day> read = DateFormatter().date(text.view());
        ASSERT_TRUE(read.has_value()) << text.str();
        texts.insert(text.str());
        // Both the overload without a date and the date read from text must obey the same bounds.
        for (const year_month_day expiry : {faker.business().creditCardExpiryDate(), *read}) {
            ASSERT_GT(sys_days(expiry), sys_days(today));
            // Chrono months are a fixed average length, so 61 of them leave room past the end of
            // the sixtieth month.
            ASSERT_LE(sys_days(expiry), sys_days(today) + months(61));
            EXPECT_EQ(expiry, year_month_day(expiry.year() / expiry.month() / last));
        }
    }
    // Over 3000 draws every month end that can be drawn must show up as its own text.
    EXPECT_EQ(texts.size(), std::size_t(Faker::Business::expiryMonthsAhead));
}

// A generator made where an earlier one lay (the allocator hands the same memory back) makes its own texts of
// the month ends: it does not take the day its predecessor left in that memory for the day its texts were made.
TEST(PersonAndCompanyGeneratorsTest, ExpiryTextsAreMadeByEachNewGenerator) {
    for (int i = 0; i < 4; ++i) {
        // Each round's faker is freed when the loop body ends, so the next one may be built in the
        // same memory, and each gets its own seed.
        const auto faker = std::make_unique<Faker>(fixtureFaker("{}", std::uint64_t(i)));
        TextBuffer text;
        faker->business().creditCardExpiryDate(text);
        EXPECT_TRUE(DateFormatter().date(text.view()).has_value()) << "faker " << i << ": " << text.size() << " bytes";
    }
}

// Splits a joined department text back into names: the last " & " parts off the final name and ",
// " splits the rest, e.g. "Books, Music & Toys" gives Books, Music and Toys.
std::vector<std::string> splitDepartments(const std::string& text) {
    std::vector<std::string> parts;
    const std::size_t amp = text.rfind(" & ");
    std::string head = amp == std::string::npos ? text : text.substr(0, amp);
    for (std::size_t start = 0;;) {
        const std::size_t comma = head.find(", ", start);
        // When no comma is left, the length npos - start takes the rest of the head.
        parts.push_back(head.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 2;
    }
    if (amp != std::string::npos)
        parts.push_back(text.substr(amp + 3));
    return parts;
}

TEST(CommerceGeneratorTest, DepartmentsAreDifferentAndJoinedBySeparator) {
    const Faker faker = fixtureFaker(fixture);
    std::set<std::size_t> counts;
    for (int i = 0; i < 300; ++i) {
        // With false the count is random up to 3; with true it is exactly the count asked for.
        const std::string text = faker.commerce().department(3, false);
        const auto parts = splitDepartments(text);
        counts.insert(parts.size());
        EXPECT_EQ(std::set<std::string>(parts.begin(), parts.end()).size(), parts.size()) << text;
        // Two names are joined by the separator alone, with no comma.
        if (parts.size() == 2) {
            EXPECT_EQ(text.find(", "), std::string::npos) << text;
        }
        const auto fixed = splitDepartments(faker.commerce().department(2, true));
        ASSERT_EQ(fixed.size(), 2u);
        EXPECT_NE(fixed[0], fixed[1]);
    }
    EXPECT_EQ(counts, (std::set<std::size_t>{1, 2, 3}));
    // A count of zero gives empty text whether the count is fixed or not.
    EXPECT_EQ(faker.commerce().department(0, true), "");
    EXPECT_EQ(faker.commerce().department(0, false), "");
}

// One, two or three departments, each count a third of the time, and within a count every ordered choice as
// likely as any other; the same whether the departments and separator are short or long.
TEST(CommerceGeneratorTest, EveryChoiceOfDepartmentsIsEquallyLikely) {
    // The second case uses long names and a long separator, which must not change how often each
    // choice is made.
    const struct {
        const char* data;
        const char* separator;
    } cases[] = {
        {R"({"commerce": {"department": ["Books", "Music", "Toys"]}, "separator": " & "})", " & "},
        {R"({"commerce": {"department": ["Books about everything", "Music of all kinds", "Toys for young and old"]},
             "separator": " as well as the department of "})",
         " as well as the department of "},
    };
    for (const auto& c : cases) {
        const Faker faker = fixtureFaker(c.data);
        std::map<std::string, int> seen;
        constexpr int draws = 18000;
        for (int i = 0; i < draws; ++i)
            ++seen[faker.commerce().department(3, false)];
        // Fifteen outcomes: 3 single names, 6 ordered pairs and 6 orders of all three.
        ASSERT_EQ(seen.size(), 15u) << c.separator; // 3 single, 6 pairs, 6 orders of all three
        for (const auto& [text, count] : seen) {
            // Without the separator the text is one name, with it but no comma two names,
            // otherwise three.
            const std::size_t parts = text.find(c.separator) == std::string::npos ? 1
                                      : text.find(", ") == std::string::npos   ? 2
                                                                               : 3;
            // A single name has odds 1/3 × 1/3 = 1/9, about 2000 of 18000 draws; a pair or triple
            // has 1/3 × 1/6 = 1/18, about 1000, and each may miss by 20 percent.
            const double expected = parts == 1 ? draws / 9.0 : draws / 18.0;
            EXPECT_NEAR(count, expected, expected * 0.2) << text;
        }
    }
}

TEST(CommerceGeneratorTest, DepartmentEndsWhenTheDataHasTooFew) {
    // The duplicate "Books" yields only two distinct names, so asking for five ends with two.
    const Faker two = fixtureFaker(R"({"commerce": {"department": ["Books", "Books", "Music"]}, "separator": " & "})");
    const auto parts = splitDepartments(two.commerce().department(5, true));
    EXPECT_EQ(std::set<std::string>(parts.begin(), parts.end()), (std::set<std::string>{"Books", "Music"}));
    EXPECT_EQ(fixtureFaker("{}").commerce().department(3, true), "");
    // Entries built from references may repeat endlessly; the draws are bounded all the same.
    const Faker templated = fixtureFaker(R"({"commerce": {"department": "#{name}", "name": "Same"}})");
    // The template always expands to "Same", so no second distinct name is ever found, yet the
    // call returns with the one name.
    EXPECT_EQ(templated.commerce().department(3, true), "Same");
}

// The mod-97 check: the first four characters move to the end, digits add one decimal place and
// letters two (A is 10), e.g. a leading "G" gives (0 × 100 + 16) % 97 = 16; a valid number leaves
// 1.
bool ibanIsValid(const std::string& iban) {
    const std::string moved = iban.substr(4) + iban.substr(0, 4);
    int remainder = 0;
    for (const char c : moved)
        remainder = std::isdigit(static_cast<unsigned char>(c)) ? (remainder * 10 + (c - '0')) % 97
                                                                : (remainder * 100 + (c - 'A' + 10)) % 97;
    return remainder == 1;
}

TEST(BankGeneratorTest, AccountNumbersFollowTheirPatternsWithValidCheckDigits) {
    const Faker faker = fixtureFaker(fixture);
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(std::regex_match(faker.bank().bban(), std::regex("[A-Z]{2}[0-8][0-9]{3}")));
        const std::string iban = faker.bank().iban();
        // The country code and two check digits come before the account part.
        ASSERT_TRUE(std::regex_match(iban, std::regex("GB[0-9]{2}[A-Z]{2}[0-8][0-9]{3}"))) << iban;
        EXPECT_TRUE(ibanIsValid(iban)) << iban;
    }
    // Data a validator cannot read keeps the random check digits.
    const Faker odd = fixtureFaker(
        R"({"bank": {"ibanDetails": {"bankCountryCode": "G", "ibanLetterCode": "x-", "ibanDigits": "##"}}})");
    // Both "##" groups, the check digits and the account digits, are filled as plain digits, and
    // "x-" stays literal.
    EXPECT_TRUE(std::regex_match(odd.bank().iban(), std::regex("G[0-8][0-9]x-[0-8][0-9]")));
}

TEST(InternetGeneratorTest, BuildsNamesAndAddresses) {
    const Faker faker = fixtureFaker(fixture);
    for (int i = 0; i < 200; ++i) {
        // The first and last names are lower-cased and joined with no apostrophe, optionally
        // followed by one to four digits; a given separator goes between each part.
        EXPECT_TRUE(std::regex_match(faker.internet().username(), std::regex("annoneil([0-9]{1,4})?")));
        EXPECT_TRUE(std::regex_match(faker.internet().username("."), std::regex("ann\\.oneil(\\.[0-9]{1,4})?")));
        // The domain comes from the company name cut to word characters, lower-cased, then the
        // suffix.
        EXPECT_TRUE(std::regex_match(faker.internet().email(), std::regex("annoneil([0-9]{1,4})?@smithjones\\.com")));
        EXPECT_TRUE(
            std::regex_match(faker.internet().url(), std::regex("https://smithjones\\.com/annoneil([0-9]{1,4})?")));
        const std::size_t length = faker.internet().password(8, 16).size();
        EXPECT_TRUE(length >= 8 && length <= 16) << length;
        EXPECT_EQ(faker.internet().password(8, 8).size(), 8u);
        // Bounds that allow no positive length give empty text.
        EXPECT_EQ(faker.internet().password(0, -2), "");
    }
    // Without the flag the hyphen of "Smith-Jones" stays; with it the hyphen is dropped and the
    // suffix added.
    EXPECT_EQ(faker.internet().domainWord(false), "smith-jones");
    EXPECT_EQ(faker.internet().domainName(true), "smithjones.com");
    const Faker noSuffix = fixtureFaker(R"({"company": {"name": "Acme"}, "name": {"first_name": "Bo"}})");
    // With no suffix in the data the domain ends in a bare dot.
    EXPECT_EQ(noSuffix.internet().domainName(), "acme.");
    EXPECT_TRUE(std::regex_match(noSuffix.internet().email(), std::regex("bo([0-9]{1,4})?@acme\\.")));
    // Names of any script are lower-cased whole.
    const Faker accented = fixtureFaker(R"({"name": {"first_name": "İLKER", "last_name": "ǄEMAL-ΣΟΦΊΑΣ"}})");
    const std::string lowered = "i\u0307lkerǆemal-σοφίας";
    EXPECT_EQ(accented.internet().username().substr(0, lowered.size()), lowered);
}

TEST(LoremGeneratorTest, BuildsSentencesAndParagraphs) {
    const Faker faker = fixtureFaker(fixture);
    EXPECT_EQ(faker.lorem().words(0), "");
    // With no words a sentence is just its period; otherwise the first word is capitalized and the
    // words are joined by spaces.
    EXPECT_EQ(faker.lorem().sentence(0), ".");
    EXPECT_EQ(faker.lorem().sentence(4), "Lorem lorem lorem lorem.");
    EXPECT_EQ(faker.lorem().sentences(2), "Lorem lorem lorem lorem. Lorem lorem lorem lorem.");
    EXPECT_EQ(faker.lorem().paragraph(1), "Lorem lorem lorem lorem.");
    const std::string paragraphs = faker.lorem().paragraphs(3);
    // Three paragraphs are joined by two newlines and hold nine periods between them.
    EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), '\n'), 2);
    EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), '.'), 9);
    EXPECT_EQ(faker.lorem().characters(100).size(), 100u);
    EXPECT_EQ(faker.lorem().characters(0), "");
    EXPECT_EQ(faker.lorem().character().size(), 1u);
}

} // namespace
} // namespace mimicore::test
