// SPDX-License-Identifier: MIT
#include "Mimicore/Internet.h"

#include "Mimicore/TextCase.h"

#include <algorithm>
#include <cstdio>

namespace mimicore {

std::string Faker::Internet::username(std::optional<std::string_view> separator) const {
    const auto number = random().below(10000);
    const std::size_t kept = 2 + random().below(2);
    const std::string_view joint = separator.value_or(std::string_view{});
    std::string name = valueForKey("name.first_name");
    name += joint;
    name += valueForKey("name.last_name");
    if (kept == 3) {
        name += joint;
        name += std::to_string(number);
    }
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    return lowercased(name);
}

std::string Faker::Internet::domainWord(bool alphanumericOnly) const {
    std::string word = valueForKey("company.name");
    word.resize(std::min(word.size(), word.find(' ')));
    if (alphanumericOnly)
        word = keepWordCharacters(word);
    return lowercased(word);
}

std::string Faker::Internet::domainSuffix() const {
    return valueForKey("internet.domain_suffix");
}

std::string Faker::Internet::domainName(bool alphanumericOnly) const {
    return domainWord(alphanumericOnly) + "." + valueForKey("internet.domain_suffix");
}

std::string Faker::Internet::email() const {
    return username() + "@" + domainName(true);
}

std::string Faker::Internet::url() const {
    return "https://" + domainName(true) + "/" + username();
}

std::string Faker::Internet::password(long long minimumLength, long long maximumLength) const {
    std::string letters = randomLetters(random(), minimumLength);
    const long long spread = maximumLength - minimumLength;
    if (spread >= 1)
        letters += randomLetters(random(), random().inRange(0, spread));
    return letters;
}

std::string Faker::Internet::ipV4Address() const {
    const auto value = static_cast<unsigned>(random().below(4294967295ULL) % 253 + 2);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", value, value, value, value);
    return buffer;
}

std::string Faker::Internet::ipV6Address() const {
    const auto value = static_cast<unsigned>(random().below(4294967295ULL) % 65536);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%X:%X:%X:%X:%X:%X:%X:%X", value, value, value, value, value, value, value,
                  value);
    return buffer;
}

std::string Faker::Internet::hashtag() const {
    return valueForKey("internet.hashtag");
}

} // namespace mimicore
