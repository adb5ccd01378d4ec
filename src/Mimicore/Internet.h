// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <optional>
#include <string>
#include <string_view>

namespace mimicore {

// User names, domains, e-mail and web addresses, passwords and IP addresses. Each text operation also
// appends its text to a given one (see Faker::Generator).
class Faker::Internet : public Faker::Generator {
public:
    using Generator::Generator;

    std::string username(std::optional<std::string_view> separator = std::nullopt) const;
    void username(std::optional<std::string_view> separator, TextBuffer& out) const;
    std::string domainWord(bool alphanumericOnly = true) const;
    void domainWord(bool alphanumericOnly, TextBuffer& out) const;
    std::string domainSuffix() const;
    void domainSuffix(TextBuffer& out) const;
    std::string domainName(bool alphanumericOnly = true) const;
    void domainName(bool alphanumericOnly, TextBuffer& out) const;
    std::string email() const;
    void email(TextBuffer& out) const;
    std::string url() const;
    void url(TextBuffer& out) const;
    std::string password(long long minimumLength = 8, long long maximumLength = 16) const;
    void password(long long minimumLength, long long maximumLength, TextBuffer& out) const;
    // The same value from 2 to 254 in all four places.
    std::string ipV4Address() const;
    void ipV4Address(TextBuffer& out) const;
    // The same 16-bit value in all eight groups.
    std::string ipV6Address() const;
    void ipV6Address(TextBuffer& out) const;
    std::string hashtag() const;
    void hashtag(TextBuffer& out) const;

private:
    const LocaleKey m_firstName{"name.first_name"};
    const LocaleKey m_lastName{"name.last_name"};
    const LocaleKey m_companyName{"company.name"};
    const LocaleKey m_domainSuffix{"internet.domain_suffix"};
    const LocaleKey m_hashtag{"internet.hashtag"};
};

} // namespace mimicore
