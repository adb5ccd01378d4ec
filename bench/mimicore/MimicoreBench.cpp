// SPDX-License-Identifier: MIT
// Values per second of every field kind the fake-data generator makes, and rows per second of the default CSV
// schema (ID, first and last name, e-mail, phone, street address, city, state, ZIP code, country, date), each
// timed for a fixed wall-clock span on one thread. Text values are made the way the document writer makes its
// cells: appended to one reused text, which is cleared before each value. Prints "name<TAB>per second" lines.
// Run: build/bench/mimicore_bench [seconds per measurement, default 0.3] [name | - | --list]
// A name measures that kind alone; "-" reads names from standard input and answers each with its line (for
// compare.sh, which measures each kind in turn with faker-js); --list prints the names.
#include "Mimicore/Config.h"
#include "Mimicore/DateFormatter.h"
#include "Mimicore/Mimicore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace mimicore;

namespace {

using Clock = std::chrono::steady_clock;

double clockSeconds() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// Calls make in batches until the span has passed; the sizes of the results keep the calls from being dropped.
template <typename Make> double perSecond(double seconds, Make make) {
    std::size_t calls = 0, sink = 0;
    const double start = clockSeconds();
    double now = start;
    // Batches that grow, so that reading the clock costs next to nothing however fast the kind.
    for (int batch = 64; now < start + seconds; batch = std::min(batch * 2, 1 << 14)) {
        for (int i = 0; i < batch; ++i)
            sink += make();
        calls += static_cast<std::size_t>(batch);
        now = clockSeconds();
    }
    if (sink == 42)
        std::puts("");
    return static_cast<double>(calls) / (now - start);
}

std::size_t real(double value) {
    return value > 500 ? 1 : 0;
}

// The kinds by name, each measuring itself with its own loop (no call through a function object per value).
class Kinds {
public:
    template <typename Make> void add(const char* name, Make make) {
        m_kinds.push_back({name, [make](double seconds) mutable { return perSecond(seconds, make); }});
    }
    // The rate of a kind, or nothing for an unknown name.
    std::optional<double> measure(std::string_view name, double seconds) const {
        for (const auto& kind : m_kinds)
            if (kind.first == name)
                return kind.second(seconds);
        return std::nullopt;
    }
    std::vector<std::string_view> names() const {
        std::vector<std::string_view> names;
        for (const auto& kind : m_kinds)
            names.push_back(kind.first);
        return names;
    }

private:
    std::vector<std::pair<std::string_view, std::function<double(double)>>> m_kinds;
};

void appendCell(std::string& row, std::string_view value) {
    if (value.find_first_of(",\"\n\r") == std::string::npos) {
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

// A date of the last year as "yyyy-MM-dd" in local time, the zone's offset read once.
class RecentDay {
public:
    explicit RecentDay(RandomSource& random) : m_random(random) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        m_offset = local.tm_gmtoff;
    }
    void append(TextBuffer& out) {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const auto when = floor<seconds>(now) - seconds(m_random.below(365 * 24 * 3600)) + seconds(m_offset);
        out += DateFormatter().string(year_month_day(floor<days>(when)));
    }

private:
    RandomSource& m_random;
    long m_offset = 0;
};

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.3;
    const std::string_view only = argc > 2 ? argv[2] : "";
    setResourceDirectories({std::filesystem::path(argv[0]).parent_path().parent_path() / "Resources"});
    const Faker faker("en");
    const Faker& f = faker;
    TextBuffer out;
    Kinds kinds;
    const auto measure = [&kinds](const char* name, auto make) { kinds.add(name, make); };
    // A text kind: its appending operation into the reused text.
#define TEXT(call) [&] { out.clear(); call; return out.size(); }
    measure("addressStreetAddress", TEXT(f.address().streetAddress(false, out)));
    measure("addressStreetName", TEXT(f.address().streetName(out)));
    measure("addressBuildingNumber", TEXT(f.address().buildingNumber(out)));
    measure("addressCity", TEXT(f.address().city(out)));
    measure("addressState", TEXT(f.address().state(out)));
    measure("addressStateAbbreviation", TEXT(f.address().stateAbbreviation(out)));
    measure("addressCountry", TEXT(f.address().country(out)));
    measure("addressCountryCode", TEXT(f.address().countryCode(out)));
    measure("addressZipCode", TEXT(f.address().zipCode({}, out)));
    measure("addressCounty", TEXT(f.address().county(out)));
    measure("addressTimeZone", TEXT(f.address().timeZone(out)));
    measure("addressLatitude", [&] { return real(f.address().latitude()); });
    measure("addressLongitude", [&] { return real(f.address().longitude()); });
    measure("addressCoordinate", [&] {
        const double latitude = f.address().latitude();
        return real(f.address().coordinate(100, latitude, f.address().longitude()).latitude);
    });
    measure("nameFirstName", TEXT(f.name().firstName(out)));
    measure("nameLastName", TEXT(f.name().lastName(out)));
    measure("nameFullName", TEXT(f.name().fullName(out)));
    measure("namePrefix", TEXT(f.name().prefix(out)));
    measure("nameSuffix", TEXT(f.name().suffix(out)));
    measure("nameTitle", TEXT(f.name().title(out)));
    measure("internetEmail", TEXT(f.internet().email(out)));
    measure("internetUrl", TEXT(f.internet().url(out)));
    measure("internetUsername", TEXT(f.internet().username(std::nullopt, out)));
    measure("internetDomainName", TEXT(f.internet().domainName(true, out)));
    measure("internetDomainWord", TEXT(f.internet().domainWord(true, out)));
    measure("internetDomainSuffix", TEXT(f.internet().domainSuffix(out)));
    measure("internetPassword", TEXT(f.internet().password(8, 16, out)));
    measure("internetIpV4Address", TEXT(f.internet().ipV4Address(out)));
    measure("internetIpV6Address", TEXT(f.internet().ipV6Address(out)));
    measure("internetHashtag", TEXT(f.internet().hashtag(out)));
    measure("phonePhoneNumber", TEXT(f.phoneNumber().phoneNumber(out)));
    measure("phoneCellPhone", TEXT(f.phoneNumber().cellPhone(out)));
    measure("phoneAreaCode", TEXT(f.phoneNumber().areaCode(out)));
    measure("phoneExchangeCode", TEXT(f.phoneNumber().exchangeCode(out)));
    measure("phoneSubscriberNumber", TEXT(f.phoneNumber().subscriberNumber(out)));
    measure("businessCreditCardNumber", TEXT(f.business().creditCardNumber(out)));
    measure("businessCreditCardType", TEXT(f.business().creditCardType(out)));
    measure("businessCreditCardExpiryDate", TEXT(f.business().creditCardExpiryDate(out)));
    measure("companyName", TEXT(f.company().name(out)));
    measure("companySuffix", TEXT(f.company().suffix(out)));
    measure("companyCatchPhrase", TEXT(f.company().catchPhrase(out)));
    measure("companyBs", TEXT(f.company().bs(out)));
    measure("loremWord", TEXT(f.lorem().word(out)));
    measure("loremWords", TEXT(f.lorem().words(5, out)));
    measure("loremSentence", TEXT(f.lorem().sentence(4, out)));
    measure("loremSentences", TEXT(f.lorem().sentences(3, out)));
    measure("loremParagraph", TEXT(f.lorem().sentences(3, out)));
    measure("loremParagraphs", TEXT(f.lorem().paragraphs(3, out)));
    measure("loremCharacter", TEXT(f.lorem().character(out)));
    measure("loremCharacters", TEXT(f.lorem().characters(100, out)));
    measure("numberRandomInt", [&] { return static_cast<std::size_t>(f.number().randomInt(0, 1000)); });
    measure("numberRandomFloat", [&] { return real(f.number().randomFloat(0, 1000)); });
    measure("numberRandomDouble", [&] { return real(f.number().randomDouble(0, 1000)); });
    measure("numberRandomCGFloat", [&] { return real(f.number().randomCGFloat(0, 1000)); });
    measure("commerceColor", TEXT(f.commerce().color(out)));
    measure("commerceDepartment", TEXT(f.commerce().department(3, false, out)));
    measure("commerceProductName", TEXT(f.commerce().productName(out)));
    measure("commercePrice", [&] { return real(f.commerce().price()); });
    measure("appName", TEXT(f.app().name(out)));
    measure("appVersion", TEXT(f.app().version(out)));
    measure("appAuthor", TEXT(f.app().author(out)));
    measure("genderType", TEXT(f.gender().type(out)));
    measure("genderBinaryType", TEXT(f.gender().binaryType(out)));
    measure("bankName", TEXT(f.bank().name(out)));
    measure("bankSwiftBic", TEXT(f.bank().swiftBic(out)));
    measure("bankIban", TEXT(f.bank().iban(out)));
    measure("bankBban", TEXT(f.bank().bban(out)));
#undef TEXT

    // The generator's share of a row of the default CSV schema: each cell appended and quoted where needed.
    std::string row;
    TextBuffer cell;
    std::int64_t id = 0;
    RecentDay day(f.random());
    const auto csvCell = [&](auto make) {
        cell.clear();
        make(cell);
        row.push_back(',');
        appendCell(row, cell.view());
    };
    measure("csvDefaultSchemaRow", [&] {
        row.clear();
        row += std::to_string(++id);
        csvCell([&](TextBuffer& c) { f.name().firstName(c); });
        csvCell([&](TextBuffer& c) { f.name().lastName(c); });
        csvCell([&](TextBuffer& c) { f.internet().email(c); });
        csvCell([&](TextBuffer& c) { f.phoneNumber().phoneNumber(c); });
        csvCell([&](TextBuffer& c) { f.address().streetAddress(false, c); });
        csvCell([&](TextBuffer& c) { f.address().city(c); });
        csvCell([&](TextBuffer& c) { f.address().state(c); });
        csvCell([&](TextBuffer& c) { f.address().zipCode({}, c); });
        csvCell([&](TextBuffer& c) { f.address().country(c); });
        csvCell([&](TextBuffer& c) { day.append(c); });
        row.push_back('\n');
        return row.size();
    });

    if (only == "--list") {
        for (const std::string_view name : kinds.names())
            std::printf("%.*s\n", int(name.size()), name.data());
        return 0;
    }
    if (only == "-") {
        std::string name;
        while (std::getline(std::cin, name)) {
            const std::optional<double> rate = kinds.measure(name, seconds);
            std::printf("%s\t%.0f\n", name.c_str(), rate.value_or(0));
            std::fflush(stdout);
        }
        return 0;
    }
    for (const std::string_view name : kinds.names())
        if (only.empty() || only == name)
            std::printf("%.*s\t%.0f\n", int(name.size()), name.data(), *kinds.measure(name, seconds));
    if (only.empty()) {
        const auto start = Clock::now();
        for (int i = 0; i < 20; ++i)
            Faker another("en");
        std::printf("fakerCreation\t%.0f\n", 20 / std::chrono::duration<double>(Clock::now() - start).count());
    }
    return 0;
}
