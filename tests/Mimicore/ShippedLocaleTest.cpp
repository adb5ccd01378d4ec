// SPDX-License-Identifier: MIT
// The "en" locale the application ships, read through the resource bundle as the application reads it.
#include "Mimicore/DateFormatter.h"
#include "Mimicore/Mimicore.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

namespace mimicore::test {
namespace {

// Built once, on the first call, as a function-local static and shared by every test in this file.
// With the fixed seed 2024 the draws, and so any failing value, repeat as long as the tests run in
// the same order.
const Faker& shippedFaker() {
    static const Faker faker("en", {std::make_shared<RandomSource>(2024), {}});
    return faker;
}

// The locale keys that the 67 kinds made by the generators read.
const char* const textKeys[] = {
    "address.street_address",
    "address.street_name",
    "address.building_number",
    "address.city",
    "address.state",
    "address.state_abbr",
    "address.country",
    "address.country_code",
    "address.postcode",
    "address.county",
    "address.time_zone",
    "name.first_name",
    "name.last_name",
    "name.name",
    "name.prefix",
    "name.suffix",
    "name.title.descriptor",
    "name.title.level",
    "name.title.job",
    "company.name",
    "company.suffix",
    "internet.domain_suffix",
    "internet.hashtag",
    "phone_number.formats",
    "cell_phone.formats",
    "phone_number.area_code",
    "phone_number.exchange_code",
    "business.credit_card_numbers",
    "business.credit_card_types",
    "lorem.words",
    "commerce.color",
    "commerce.department",
    "commerce.product_name.adjective",
    "commerce.product_name.material",
    "commerce.product_name.product",
    "separator",
    "app.name",
    "app.version",
    "app.author",
    "gender.type",
    "gender.binary_type",
    "bank.name",
    "bank.swiftBic",
    "bank.ibanDetails.bankCountryCode",
    "bank.ibanDetails.ibanLetterCode",
    "bank.ibanDetails.ibanDigits",
};
// These two keys are read through wordsFromLists rather than valueForKey and are only checked for
// a nonempty result.
const char* const wordListKeys[] = {"company.buzzwords", "company.bs"};

// Each text key is drawn 300 times. Every result must be nonempty and hold no "#{", so any
// template reached through that key, nested ones included, must have been filled in.
TEST(ShippedLocaleTest, EveryKeyTheKindsReadGivesText) {
    const Faker& faker = shippedFaker();
    for (const char* key : textKeys) {
        for (int i = 0; i < 300; ++i) {
            // Keys of every section, e.g. "bank.name", go through the address generator. The test
            // relies on valueForKey taking the full dotted path whichever generator it is called
            // on.
            const std::string text = faker.address().valueForKey(key);
            ASSERT_FALSE(text.empty()) << key;
            ASSERT_EQ(text.find("#{"), std::string::npos) << key << ": " << text;
        }
    }
    for (const char* key : wordListKeys)
        EXPECT_FALSE(faker.company().wordsFromLists(key).empty()) << key;
}

// Each kind that the generators make, with the arguments the documents use, and the shape its values take.
struct Kind {
    // Used in failure messages and to pick out the one kind held to a lower count of distinct
    // values.
    const char* name;
    // Draws one value from the given faker and returns it as text.
    std::function<std::string(const Faker&)> value;
    // An ECMAScript pattern the whole value must match.
    const char* shape;
};

// std::to_string prints a double in fixed notation with six decimals, e.g. 12.5 gives "12.500000"
// and -90 gives "-90.000000". This is why the numeric shapes expect a "." followed by digits.
std::string number(double value) {
    return std::to_string(value);
}

// Built once on first use. The order of entries does not matter to the test, but the count is
// checked against 67.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"addressStreetAddress", [](const Faker& f) { return f.address().streetAddress(false); },
         "[1-9][0-9]{0,3} [A-Z][A-Za-z' ]+"},
        {"addressStreetName", [](const Faker& f) { return f.address().streetName(); }, "[A-Z][A-Za-z' ]+"},
        {"addressBuildingNumber", [](const Faker& f) { return f.address().buildingNumber(); }, "[1-9][0-9]{0,3}"},
        {"addressCity", [](const Faker& f) { return f.address().city(); }, "[A-Z][A-Za-z' .-]+"},
        {"addressState", [](const Faker& f) { return f.address().state(); }, "[A-Z][A-Za-z ]+"},
        {"addressStateAbbreviation", [](const Faker& f) { return f.address().stateAbbreviation(); }, "[A-Z]{2}"},
        {"addressCountry", [](const Faker& f) { return f.address().country(); }, ".+"},
        {"addressCountryCode", [](const Faker& f) { return f.address().countryCode(); }, "[A-Z]{2}"},
        {"addressZipCode", [](const Faker& f) { return f.address().zipCode(""); }, "[0-9]{5}(-[0-9]{4})?"},
        {"addressCounty", [](const Faker& f) { return f.address().county(); }, "[A-Z][A-Za-z ]+ County"},
        {"addressTimeZone", [](const Faker& f) { return f.address().timeZone(); }, "[A-Z][A-Za-z]+/[A-Za-z_/-]+"},
        {"addressLatitude", [](const Faker& f) { return number(f.address().latitude()); }, "-?[0-9]+\\.[0-9]+"},
        {"addressLongitude", [](const Faker& f) { return number(f.address().longitude()); }, "-?[0-9]+\\.[0-9]+"},
        {"addressCoordinate",
         [](const Faker& f) {
             // Passes 100 and a fresh latitude and longitude to coordinate. Only the two fields of
             // the result, joined by a comma, are checked against the shape.
             const auto point = f.address().coordinate(100, f.address().latitude(), f.address().longitude());
             return number(point.latitude) + "," + number(point.longitude);
         },
         "-?[0-9.]+,-?[0-9.]+"},
        {"nameFirstName", [](const Faker& f) { return f.name().firstName(); }, "[A-Z][a-z]+"},
        {"nameLastName", [](const Faker& f) { return f.name().lastName(); }, "[A-Z][A-Za-z']+"},
        {"nameFullName", [](const Faker& f) { return f.name().fullName(); }, "([A-Z][A-Za-z.']* ?)+"},
        {"namePrefix", [](const Faker& f) { return f.name().prefix(); }, "[A-Z][a-z]+\\.?"},
        {"nameSuffix", [](const Faker& f) { return f.name().suffix(); }, "[A-Z][A-Za-z]*\\.?"},
        {"nameTitle", [](const Faker& f) { return f.name().title(); }, "[A-Z][A-Za-z ]+ [A-Z][a-z]+"},
        {"internetEmail", [](const Faker& f) { return f.internet().email(); }, "[a-z0-9]+@[a-z0-9]+\\.[a-z]+"},
        {"internetUrl", [](const Faker& f) { return f.internet().url(); }, "https://[a-z0-9]+\\.[a-z]+/[a-z0-9]+"},
        {"internetUsername", [](const Faker& f) { return f.internet().username(); }, "[a-z]+[0-9]{0,4}"},
        {"internetDomainName", [](const Faker& f) { return f.internet().domainName(true); }, "[a-z0-9]+\\.[a-z]+"},
        {"internetDomainWord", [](const Faker& f) { return f.internet().domainWord(true); }, "[a-z0-9]+"},
        {"internetDomainSuffix", [](const Faker& f) { return f.internet().domainSuffix(); }, "[a-z]{2,}"},
        {"internetPassword", [](const Faker& f) { return f.internet().password(8, 16); }, "[a-y]{8,16}"},
        {"internetIpV4Address", [](const Faker& f) { return f.internet().ipV4Address(); }, "[0-9.]+"},
        {"internetIpV6Address", [](const Faker& f) { return f.internet().ipV6Address(); }, "[0-9A-F:]+"},
        {"internetHashtag", [](const Faker& f) { return f.internet().hashtag(); }, "#[A-Za-z]+"},
        {"phonePhoneNumber", [](const Faker& f) { return f.phoneNumber().phoneNumber(); },
         "(\\([2-9][0-9]{2}\\) |[2-9][0-9]{2}[-.])[2-9][0-9]{2}[-.][0-9]{4}( x[0-9]{2,4}| ext\\. [0-9]{2,4})?"},
        {"phoneCellPhone", [](const Faker& f) { return f.phoneNumber().cellPhone(); },
         "(\\([2-9][0-9]{2}\\) |[2-9][0-9]{2}[-.])[2-9][0-9]{2}[-.][0-9]{4}"},
        {"phoneAreaCode", [](const Faker& f) { return f.phoneNumber().areaCode(); }, "[2-9][0-9]{2}"},
        {"phoneExchangeCode", [](const Faker& f) { return f.phoneNumber().exchangeCode(); }, "[2-9][0-9]{2}"},
        {"phoneSubscriberNumber", [](const Faker& f) { return f.phoneNumber().subscriberNumber(); }, "[0-9]{4}"},
        {"businessCreditCardNumber", [](const Faker& f) { return f.business().creditCardNumber(); }, "[0-9-]{17,19}"},
        {"businessCreditCardType", [](const Faker& f) { return f.business().creditCardType(); }, "[A-Z][A-Za-z ]+"},
        {"businessCreditCardExpiryDate",
         [](const Faker& f) { return DateFormatter().string(f.business().creditCardExpiryDate()); },
         "20[0-9]{2}-[01][0-9]-[0-3][0-9]"},
        {"companyName", [](const Faker& f) { return f.company().name(); }, "[A-Z][A-Za-z,.' -]+"},
        {"companySuffix", [](const Faker& f) { return f.company().suffix(); }, "[A-Za-z. ]+"},
        {"companyCatchPhrase", [](const Faker& f) { return f.company().catchPhrase(); },
         "[A-Z][a-z-]+ [a-z-]+ [a-z ]+"},
        {"companyBs", [](const Faker& f) { return f.company().bs(); },
         "[a-z]+ [a-z-]+ [a-z ]+"},
        {"loremWord", [](const Faker& f) { return f.lorem().word(); }, "[a-z]+"},
        {"loremWords", [](const Faker& f) { return f.lorem().words(5); }, "[a-z]+( [a-z]+){4}"},
        {"loremSentence", [](const Faker& f) { return f.lorem().sentence(4); }, "[A-Z][a-z]*( [a-z]+){3}\\."},
        {"loremSentences", [](const Faker& f) { return f.lorem().sentences(3); }, "([A-Z][a-z ]+\\. ?){3}"},
        {"loremParagraph", [](const Faker& f) { return f.lorem().sentences(3); }, "([A-Z][a-z ]+\\. ?){3}"},
        {"loremParagraphs", [](const Faker& f) { return f.lorem().paragraphs(3); }, "[A-Za-z .\n]+"},
        {"loremCharacter", [](const Faker& f) { return f.lorem().character(); }, "[a-y]"},
        {"loremCharacters", [](const Faker& f) { return f.lorem().characters(100); }, "[a-y]{100}"},
        {"numberRandomInt", [](const Faker& f) { return std::to_string(f.number().randomInt(0, 1000)); }, "[0-9]+"},
        {"numberRandomFloat", [](const Faker& f) { return number(f.number().randomFloat(0, 1000)); }, "[0-9.]+"},
        {"numberRandomDouble", [](const Faker& f) { return number(f.number().randomDouble(0, 1000)); }, "[0-9.]+"},
        {"numberRandomCGFloat", [](const Faker& f) { return number(f.number().randomCGFloat(0, 1000)); }, "[0-9.]+"},
        {"commerceColor", [](const Faker& f) { return f.commerce().color(); }, "[a-z ]+"},
        {"commerceDepartment", [](const Faker& f) { return f.commerce().department(3, false); },
         "[A-Z][a-z]+((, [A-Z][a-z]+)? & [A-Z][a-z]+)?"},
        {"commerceProductName", [](const Faker& f) { return f.commerce().productName(); },
         "[A-Z][A-Za-z-]+ [A-Z][a-z]+ [A-Z][a-z]+"},
        {"commercePrice", [](const Faker& f) { return number(f.commerce().price()); }, "[0-9]{1,2}\\.[0-9]+"},
        {"appName", [](const Faker& f) { return f.app().name(); }, "[A-Z][A-Za-z]+"},
        {"appVersion", [](const Faker& f) { return f.app().version(); }, "[0-9]{1,2}(\\.[0-9]{1,2}){1,2}"},
        {"appAuthor", [](const Faker& f) { return f.app().author(); }, "[A-Z][A-Za-z,.' -]+"},
        {"genderType", [](const Faker& f) { return f.gender().type(); }, "[A-Z][A-Za-z -]+"},
        {"genderBinaryType", [](const Faker& f) { return f.gender().binaryType(); }, "Female|Male"},
        {"bankName", [](const Faker& f) { return f.bank().name(); }, "[A-Z][A-Za-z ]+"},
        {"bankSwiftBic", [](const Faker& f) { return f.bank().swiftBic(); }, "[A-Z]{6}[A-Z0-9]{2}([A-Z0-9]{3})?"},
        {"bankIban", [](const Faker& f) { return f.bank().iban(); }, "GB[0-9]{2}[A-Z]{4}[0-9]{14}"},
        {"bankBban", [](const Faker& f) { return f.bank().bban(); }, "[A-Z]{4}[0-9]{14}"},
    };
    return all;
}

// For each kind, 200 draws must each match the whole shape (regex_match, not search) and together
// give more than 5 distinct values. The exception is genderBinaryType, whose shape allows only
// "Female" and "Male", so it needs only more than 1.
TEST(ShippedLocaleTest, EveryKindReadsLikeRealData) {
    // The count keeps the list from losing or gaining a kind without the test failing.
    ASSERT_EQ(kinds().size(), 67u);
    const Faker& faker = shippedFaker();
    for (const Kind& kind : kinds()) {
        // The pattern is compiled once for each kind, outside the 200-draw loop.
        const std::regex shape(kind.shape);
        std::set<std::string> distinct;
        for (int i = 0; i < 200; ++i) {
            const std::string value = kind.value(faker);
            ASSERT_TRUE(std::regex_match(value, shape)) << kind.name << ": \"" << value << "\"";
            distinct.insert(value);
        }
        EXPECT_GT(distinct.size(), kind.name == std::string("genderBinaryType") ? 1u : 5u) << kind.name;
    }
}

// Luhn checksum, walked from the rightmost digit. Every second digit, starting with the one left
// of the check digit, is doubled, and 9 is taken off when the result is over 9. For
// "4242424242424242" the eight undoubled 2s give 16 and the eight doubled 4s give 64; the total is
// 80, which passes.
bool passesLuhn(const std::string& number) {
    int sum = 0;
    bool twice = false;
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        // A dash is skipped without flipping twice, so "4242-4242" is summed as if its digits were
        // contiguous.
        if (*it == '-')
            continue;
        int digit = *it - '0';
        // A digit is doubled only when twice is set, e.g. 7 becomes 14 and then 5.
        if (twice && (digit *= 2) > 9)
            digit -= 9;
        sum += digit;
        twice = !twice;
    }
    return sum % 10 == 0;
}

TEST(ShippedLocaleTest, StoredCardNumbersAreValid) {
    const Parser& parser = shippedFaker().address().parser();
    // The lookup result is asserted non-null before its texts are read.
    const LocaleNode* cards = parser.lookup("business.credit_card_numbers", "en");
    ASSERT_NE(cards, nullptr);
    for (const LocaleText& card : cards->texts)
        EXPECT_TRUE(passesLuhn(card.text)) << card.text;
    // Duplicates collapse in the set, so the count is of distinct department texts. The department
    // kind above, asked for 3, shows one to three names.
    std::set<std::string> departments;
    for (const LocaleText& department : parser.lookup("commerce.department", "en")->texts)
        departments.insert(department.text);
    EXPECT_GE(departments.size(), 3u);
}

// Templates start with a reference, no placeholder follows a reference in the same text (it would be
// dropped), and every reference finds an entry.
void checkTemplates(const Parser& parser, const LocaleNode& node, const std::string& path, const std::string& space,
                    int& templates) {
    // Members are walked first, each with its dotted path. The namespace is fixed at the first
    // name below faker, so path "name.title.job" keeps space "name".
    for (const auto& [name, member] : node.members)
        checkTemplates(parser, member, path.empty() ? name : path + "." + name, space.empty() ? name : space,
                       templates);
    for (const LocaleText& text : node.texts) {
        // Only a text that carries compiled references counts as a template.
        if (!text.references)
            continue;
        ++templates;
        // A template must begin with "#{" or "(#{".
        EXPECT_TRUE(text.text.rfind("#{", 0) == 0 || text.text.rfind("(#{", 0) == 0) << path << ": " << text.text;
        // From the first reference on, every '#' must begin "#{", so "#{first_name} #x" fails at
        // "#x". Text before the first reference is not checked.
        const std::size_t firstReference = text.text.find("#{");
        for (std::size_t hash = text.text.find('#', firstReference); hash != std::string::npos;
             hash = text.text.find('#', hash + 1))
            EXPECT_EQ(text.text.compare(hash, 2, "#{"), 0) << path << ": " << text.text;
        for (const TemplateReference& reference : text.references->references) {
            // A reference without its own namespace reads from the enclosing section. A reference
            // with keyParts {"last_name"} and no space, found under "name", is looked up as
            // "name.last_name".
            std::string key = reference.space.empty() ? space : reference.space;
            for (const std::string& part : reference.keyParts)
                key += "." + part;
            EXPECT_NE(parser.lookup(key, "en"), nullptr) << path << ": " << text.text << " reads " << key;
        }
    }
}

// Walks the whole "en" faker tree and checks each template there. More than 20 templates must be
// found, which shows that the walk reached the data.
TEST(ShippedLocaleTest, TemplatesFollowTheLookupRules) {
    const Parser& parser = shippedFaker().address().parser();
    const LocaleNode* faker = parser.data().at("en").member("faker");
    // member("faker") can come back empty, which is asserted before it is dereferenced.
    ASSERT_NE(faker, nullptr);
    int templates = 0;
    checkTemplates(parser, *faker, "", "", templates);
    EXPECT_GT(templates, 20);
}

} // namespace
} // namespace mimicore::test
