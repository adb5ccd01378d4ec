// SPDX-License-Identifier: MIT
#include "MimicoreSupport.h"

#include "Mimicore/Config.h"
#include "Mimicore/Mimicore.h"
#include "Mimicore/Parser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <regex>
#include <set>

namespace mimicore::test {
namespace {

const std::string fixture = R"json({"en":{"faker":{
  "name": {"first_name": ["Ann"], "last_name": ["Lee"], "three": ["a", "b", "c"], "none": [], "count": 3,
           "full": "#{first_name} #{last_name}", "titled": "Dr. #{Name.last_name}",
           "shouting": "#{NAME.first_name}!", "nested": "#{full} (#{Name.first_name})"},
  "phone_number": {"formats": "(#{area_code}) #{exchange_code}", "area_code": "555", "exchange_code": "123",
                   "hashes": "#{area_code}-## and #{exchange_code}"},
  "address": {"city": ["Springfield"], "x": "inner x", "street": "#{city} #{missing}.",
              "number": "##", "line": "#{number} #{city}"},
  "company": {"name": "#{Name.last_name} #{suffix}", "suffix": "Inc"},
  "loop": {"self": "#{self} and #{self}", "a": "#{b}", "b": "#{a}x", "wide": "#{wide}#{wide}#{wide}#{wide}"}
}}})json";

Parser fixtureParser(const std::string& locale = "en") {
    return Parser(locale, std::make_shared<RandomSource>(3), providerWith("en", fixture));
}

// Templates are read as the reference pattern reads them: only "(", the references and the text after each
// reference up to the next "#" reach the result.
TEST(ParserTest, ExpandsReferencesAsThePatternReadsThem) {
    const Parser parser = fixtureParser();
    const struct {
        const char* key;
        const char* expected;
    } cases[] = {
        {"name.full", "Ann Lee"},              // relative references take the key's namespace
        {"name.titled", "Lee"},                // text before the first reference is not kept
        {"name.shouting", "Ann!"},             // the namespace is matched lower-cased
        {"phone_number.formats", "(555) 123"}, // a "(" right before a reference is kept
        {"phone_number.hashes", "555-123"},    // text after a "#" that starts no reference is dropped
        {"address.street", "Springfield ."},   // a missing reference reads as empty text
        {"address.line", "## Springfield"},    // placeholders from a reference stay for the fills
        {"company.name", "Lee Inc"},
        {"name.nested", "Ann Lee (Ann)"}, // a referenced template is expanded with its own namespace
        {"Name.full", ""},                // the fetched key itself is matched exactly
        {"nowhere.name.full", " "},       // the subject is the fetched key's first part, found or not
        {"name.full", "Ann Lee"},         // and a reference found for one subject is not reused for another
    };
    for (const auto& c : cases)
        EXPECT_EQ(parser.fetch(c.key), c.expected) << c.key;
}

// A "#{" that opens no complete reference leaves the whole text as it is stored, by either road.
TEST(ParserTest, MalformedTemplatesComeBackUnchanged) {
    const char* const texts[] = {"#{abc", "x #{city_prefix", "(#{"};
    std::string members;
    for (std::size_t i = 0; i < std::size(texts); ++i)
        members += std::string(i ? "," : "") + "\"t" + std::to_string(i) + "\": [\"" + texts[i] + "\"]";
    const Parser parser("en", std::make_shared<RandomSource>(3),
                        providerWith("en", R"({"en":{"faker":{"address":{)" + members + "}}}}"));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(parser.fetch("address.t" + std::to_string(i)), texts[i]);
        EXPECT_EQ(parser.expandReferences(texts[i], "address"), texts[i]);
    }
}

TEST(ParserTest, ExpandsFreeTextWithAGivenSubject) {
    const Parser parser = fixtureParser();
    EXPECT_EQ(parser.expandReferences("#{first_name}-#{Address.city}", "name"), "Ann-Springfield");
    EXPECT_EQ(parser.expandReferences("no references", "name"), "no references");
    EXPECT_EQ(parser.expandReferences("#{} and #{name.}", "name"), "");
}

TEST(ParserTest, ReadsValuesByTheirShape) {
    const Parser parser = fixtureParser();
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(parser.fetch("name.three"));
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(parser.fetch("name.none"), "");
    EXPECT_EQ(parser.fetch("name.count"), ""); // a number is no text
    EXPECT_EQ(parser.fetch("name"), "");       // nor is an object
    EXPECT_EQ(parser.fetch("name.missing"), "");
    EXPECT_EQ(parser.fetch("nowhere.at.all"), "");
    // A part that holds no object is skipped: address.city.x reads the member x of address.
    EXPECT_EQ(parser.fetch("address.city.x"), "inner x");
    EXPECT_EQ(Parser::keySubject("address.city"), "address");
    EXPECT_EQ(Parser::keySubject("address"), "address");
}

TEST(ParserTest, SelfReferencesEnd) {
    const Parser parser = fixtureParser();
    const std::string self = parser.fetch("loop.self");
    EXPECT_NE(self.find(" and "), std::string::npos);
    EXPECT_EQ(self.find("#{"), std::string::npos);
    const std::string mutual = parser.fetch("loop.a");
    EXPECT_FALSE(mutual.empty());
    EXPECT_EQ(mutual.find_first_not_of('x'), std::string::npos);
    // Four references per level would make millions of lookups; the bound on expanded references ends it.
    EXPECT_LE(parser.fetch("loop.wide").size(), 64u * 1024u);
}

TEST(ParserTest, OtherLocalesFallBackToEnglish) {
    Provider provider = providerWith("en", fixture);
    provider.storeLocaleData("de", R"({"de":{"faker":{"address":{"city":"Bremen"}}}})");
    Parser german("de", std::make_shared<RandomSource>(1), provider);
    EXPECT_EQ(german.fetch("address.city"), "Bremen");
    EXPECT_EQ(german.fetch("name.full"), "Ann Lee");
    EXPECT_NE(german.lookupWithFallback("name.first_name"), nullptr);
    EXPECT_EQ(german.lookup("name.first_name", "de"), nullptr);

    Parser english("en", std::make_shared<RandomSource>(1), provider);
    EXPECT_EQ(english.fetch("address.city"), "Springfield");
    english.setLocale("de");
    EXPECT_EQ(english.fetch("address.city"), "Bremen");
}

// The Faker's generators share one parser and follow its locale; the number generator keeps its own "en" one.
TEST(ParserTest, AFakerChangesTheLocaleOfItsSharedParser) {
    Provider provider = providerWith("en", fixture);
    provider.storeLocaleData("de", R"({"de":{"faker":{"address":{"city":"Bremen"}}}})");
    Faker faker("en", {std::make_shared<RandomSource>(1), provider});
    EXPECT_EQ(faker.address().city(), "Springfield");
    faker.setLocale("de");
    EXPECT_EQ(faker.locale(), "de");
    EXPECT_EQ(faker.address().city(), "Bremen");
    EXPECT_EQ(faker.name().firstName(), "Ann"); // from "en", the fallback
    EXPECT_EQ(faker.address().parser().locale(), "de");
    EXPECT_EQ(faker.number().parser().locale(), "en");
}

TEST(ParserTest, UnusableLocaleDataPrintsTheNotFoundLineAndGivesEmptyText) {
    const std::string broken[] = {"not json", R"(["en"])", R"({"fr":{}})", R"({"en":{"nofaker":{}}})", ""};
    for (const std::string& bytes : broken) {
        testing::internal::CaptureStdout();
        const Parser parser("en", nullptr, providerWith("en", bytes));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(parser.fetch("address.city"), "") << bytes;
        // A file with the locale's member but no "faker" object loads; it just holds nothing.
        const bool loads = bytes == R"({"en":{"nofaker":{}}})";
        EXPECT_EQ(printed, loads ? "" : "JSON file for 'en' locale was not found.\n") << bytes;
    }
}

// Without any locale file the Faker builds, prints the line once per parser (its own and the number
// generator's), and gives empty values.
TEST(ParserTest, AFakerWithoutItsFileReadsTwiceAndStillBuilds) {
    const QTemporaryDir empty;
    const std::string saved = Config::overrideDirectory;
    Config::overrideDirectory = QDir(empty.path()).filePath("nothing").toStdString();
    testing::internal::CaptureStdout();
    const Faker faker("en");
    const std::string printed = testing::internal::GetCapturedStdout();
    Config::overrideDirectory = saved;
    EXPECT_EQ(printed, "JSON file for 'en' locale was not found.\nJSON file for 'en' locale was not found.\n");
    EXPECT_EQ(faker.address().city(), "");
}

void writeLocale(const QString& folder, const std::string& city) {
    QDir().mkpath(folder);
    std::ofstream(QDir(folder).filePath("en.json").toStdString())
        << R"({"en":{"faker":{"address":{"city":")" << city << R"("}}}})";
}

TEST(ParserTest, OverrideDirectoryAndOverrideBundleWinOverTheResourceBundle) {
    const QTemporaryDir temp;
    const std::vector<std::filesystem::path> savedDirectories = resourceDirectories();
    const std::string savedOverride = Config::overrideDirectory;

    Config::overrideDirectory = QDir(temp.path()).filePath("override").toStdString();
    writeLocale(QString::fromStdString(Config::overrideDirectory), "FromOverride");
    EXPECT_EQ(Parser("en").fetch("address.city"), "FromOverride");

    // An override bundle in the application's resources is used even when it lacks the file.
    const QString appResources = QDir(temp.path()).filePath("Resources");
    QDir().mkpath(appResources + "/MimicoreOverride.bundle");
    setResourceDirectories({appResources.toStdString()});
    testing::internal::CaptureStdout();
    EXPECT_EQ(Parser("en").fetch("address.city"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "JSON file for 'en' locale was not found.\n");
    writeLocale(appResources + "/MimicoreOverride.bundle", "FromOverrideBundle");
    EXPECT_EQ(Parser("en").fetch("address.city"), "FromOverrideBundle");

    setResourceDirectories(savedDirectories);
    Config::overrideDirectory = savedOverride;
}

TEST(ParserTest, TheShippedFileIsFoundInTheResourceBundle) {
    ASSERT_TRUE(resourceBundle().has_value());
    EXPECT_EQ(resourceBundle()->filename(), "Mimicore_Mimicore.bundle");
    Provider provider;
    const std::optional<std::string> bytes = provider.localeData("en");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(provider.translations().count("en"), 1u);
    EXPECT_FALSE(provider.localeData("xx").has_value());
    EXPECT_FALSE(Parser("en").fetch("address.city").empty());
}

} // namespace
} // namespace mimicore::test
