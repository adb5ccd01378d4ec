// SPDX-License-Identifier: MIT
// Values per second of every field kind the fake-data generator makes, and rows per second of the default CSV
// schema (ID, first and last name, e-mail, phone, street address, city, state, ZIP code, country, date), each
// timed for a fixed wall-clock span on one thread. Prints "name<TAB>per second" lines.
// Run: build/bench/mimicore_bench [seconds per measurement, default 0.3]
#include "Mimicore/Config.h"
#include "Mimicore/DateFormatter.h"
#include "Mimicore/Mimicore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace mimicore;

namespace {

using Clock = std::chrono::steady_clock;

// Calls make in batches until the span has passed; the sizes of the results keep the calls from being dropped.
double perSecond(double seconds, const std::function<std::size_t()>& make) {
    std::size_t calls = 0, sink = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    auto now = start;
    while (now < end) {
        for (int i = 0; i < 256; ++i)
            sink += make();
        calls += 256;
        now = Clock::now();
    }
    if (sink == 42)
        std::puts("");
    return calls / std::chrono::duration<double>(now - start).count();
}

std::size_t text(const std::string& value) {
    return value.size();
}
std::size_t real(double value) {
    return value > 500 ? 1 : 0;
}

struct Kind {
    const char* name;
    std::function<std::size_t(const Faker&)> make;
};

std::vector<Kind> kinds() {
    return {
        {"addressStreetAddress", [](const Faker& f) { return text(f.address().streetAddress(false)); }},
        {"addressStreetName", [](const Faker& f) { return text(f.address().streetName()); }},
        {"addressBuildingNumber", [](const Faker& f) { return text(f.address().buildingNumber()); }},
        {"addressCity", [](const Faker& f) { return text(f.address().city()); }},
        {"addressState", [](const Faker& f) { return text(f.address().state()); }},
        {"addressStateAbbreviation", [](const Faker& f) { return text(f.address().stateAbbreviation()); }},
        {"addressCountry", [](const Faker& f) { return text(f.address().country()); }},
        {"addressCountryCode", [](const Faker& f) { return text(f.address().countryCode()); }},
        {"addressZipCode", [](const Faker& f) { return text(f.address().zipCode()); }},
        {"addressCounty", [](const Faker& f) { return text(f.address().county()); }},
        {"addressTimeZone", [](const Faker& f) { return text(f.address().timeZone()); }},
        {"addressLatitude", [](const Faker& f) { return real(f.address().latitude()); }},
        {"addressLongitude", [](const Faker& f) { return real(f.address().longitude()); }},
        {"addressCoordinate",
         [](const Faker& f) {
             const double latitude = f.address().latitude();
             return real(f.address().coordinate(100, latitude, f.address().longitude()).latitude);
         }},
        {"nameFirstName", [](const Faker& f) { return text(f.name().firstName()); }},
        {"nameLastName", [](const Faker& f) { return text(f.name().lastName()); }},
        {"nameFullName", [](const Faker& f) { return text(f.name().fullName()); }},
        {"namePrefix", [](const Faker& f) { return text(f.name().prefix()); }},
        {"nameSuffix", [](const Faker& f) { return text(f.name().suffix()); }},
        {"nameTitle", [](const Faker& f) { return text(f.name().title()); }},
        {"internetEmail", [](const Faker& f) { return text(f.internet().email()); }},
        {"internetUrl", [](const Faker& f) { return text(f.internet().url()); }},
        {"internetUsername", [](const Faker& f) { return text(f.internet().username()); }},
        {"internetDomainName", [](const Faker& f) { return text(f.internet().domainName(true)); }},
        {"internetDomainWord", [](const Faker& f) { return text(f.internet().domainWord(true)); }},
        {"internetDomainSuffix", [](const Faker& f) { return text(f.internet().domainSuffix()); }},
        {"internetPassword", [](const Faker& f) { return text(f.internet().password(8, 16)); }},
        {"internetIpV4Address", [](const Faker& f) { return text(f.internet().ipV4Address()); }},
        {"internetIpV6Address", [](const Faker& f) { return text(f.internet().ipV6Address()); }},
        {"internetHashtag", [](const Faker& f) { return text(f.internet().hashtag()); }},
        {"phonePhoneNumber", [](const Faker& f) { return text(f.phoneNumber().phoneNumber()); }},
        {"phoneCellPhone", [](const Faker& f) { return text(f.phoneNumber().cellPhone()); }},
        {"phoneAreaCode", [](const Faker& f) { return text(f.phoneNumber().areaCode()); }},
        {"phoneExchangeCode", [](const Faker& f) { return text(f.phoneNumber().exchangeCode()); }},
        {"phoneSubscriberNumber", [](const Faker& f) { return text(f.phoneNumber().subscriberNumber()); }},
        {"businessCreditCardNumber", [](const Faker& f) { return text(f.business().creditCardNumber()); }},
        {"businessCreditCardType", [](const Faker& f) { return text(f.business().creditCardType()); }},
        {"businessCreditCardExpiryDate",
         [](const Faker& f) { return text(DateFormatter().string(f.business().creditCardExpiryDate())); }},
        {"companyName", [](const Faker& f) { return text(f.company().name()); }},
        {"companySuffix", [](const Faker& f) { return text(f.company().suffix()); }},
        {"companyCatchPhrase", [](const Faker& f) { return text(f.company().catchPhrase()); }},
        {"companyBs", [](const Faker& f) { return text(f.company().bs()); }},
        {"loremWord", [](const Faker& f) { return text(f.lorem().word()); }},
        {"loremWords", [](const Faker& f) { return text(f.lorem().words(5)); }},
        {"loremSentence", [](const Faker& f) { return text(f.lorem().sentence(4)); }},
        {"loremSentences", [](const Faker& f) { return text(f.lorem().sentences(3)); }},
        {"loremParagraph", [](const Faker& f) { return text(f.lorem().sentences(3)); }},
        {"loremParagraphs", [](const Faker& f) { return text(f.lorem().paragraphs(3)); }},
        {"loremCharacter", [](const Faker& f) { return text(f.lorem().character()); }},
        {"loremCharacters", [](const Faker& f) { return text(f.lorem().characters(100)); }},
        {"numberRandomInt", [](const Faker& f) { return static_cast<std::size_t>(f.number().randomInt(0, 1000)); }},
        {"numberRandomFloat", [](const Faker& f) { return real(f.number().randomFloat(0, 1000)); }},
        {"numberRandomDouble", [](const Faker& f) { return real(f.number().randomDouble(0, 1000)); }},
        {"numberRandomCGFloat", [](const Faker& f) { return real(f.number().randomCGFloat(0, 1000)); }},
        {"commerceColor", [](const Faker& f) { return text(f.commerce().color()); }},
        {"commerceDepartment", [](const Faker& f) { return text(f.commerce().department(3, false)); }},
        {"commerceProductName", [](const Faker& f) { return text(f.commerce().productName()); }},
        {"commercePrice", [](const Faker& f) { return real(f.commerce().price()); }},
        {"appName", [](const Faker& f) { return text(f.app().name()); }},
        {"appVersion", [](const Faker& f) { return text(f.app().version()); }},
        {"appAuthor", [](const Faker& f) { return text(f.app().author()); }},
        {"genderType", [](const Faker& f) { return text(f.gender().type()); }},
        {"genderBinaryType", [](const Faker& f) { return text(f.gender().binaryType()); }},
        {"bankName", [](const Faker& f) { return text(f.bank().name()); }},
        {"bankSwiftBic", [](const Faker& f) { return text(f.bank().swiftBic()); }},
        {"bankIban", [](const Faker& f) { return text(f.bank().iban()); }},
        {"bankBban", [](const Faker& f) { return text(f.bank().bban()); }},
    };
}

void appendCell(std::string& row, const std::string& value) {
    if (value.find_first_of(",\"\n") == std::string::npos) {
        row += value;
        return;
    }
    row.push_back('"');
    for (const char c : value) {
        if (c == '"')
            row.push_back('"');
        row.push_back(c);
    }
    row.push_back('"');
}

// A date of the last year as "yyyy-MM-dd", as the document generator writes the date column.
std::string randomDate(RandomSource& random) {
    const std::time_t now = std::time(nullptr);
    const std::time_t when = now - static_cast<std::time_t>(random.below(365 * 24 * 3600));
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

std::size_t csvRow(const Faker& f, std::int64_t id, std::string& row) {
    row.clear();
    row += std::to_string(id);
    for (const std::string& cell :
         {f.name().firstName(), f.name().lastName(), f.internet().email(), f.phoneNumber().phoneNumber(),
          f.address().streetAddress(false), f.address().city(), f.address().state(), f.address().zipCode(),
          f.address().country(), randomDate(f.random())}) {
        row.push_back(',');
        appendCell(row, cell);
    }
    row.push_back('\n');
    return row.size();
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.3;
    setResourceDirectories({std::filesystem::path(argv[0]).parent_path().parent_path() / "Resources"});
    const Faker faker("en");
    for (const Kind& kind : kinds())
        std::printf("%s\t%.0f\n", kind.name, perSecond(seconds, [&] { return kind.make(faker); }));
    std::string row;
    std::int64_t id = 0;
    std::printf("csvDefaultSchemaRow\t%.0f\n", perSecond(seconds * 3, [&] { return csvRow(faker, ++id, row); }));
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i)
        Faker another("en");
    std::printf("fakerCreation\t%.0f\n", 20 / std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}
