// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <optional>
#include <string>
#include <string_view>

namespace mimicore {

// User names, domains, e-mail and web addresses, passwords and IP addresses.
class Faker::Internet : public Faker::Generator {
public:
    using Generator::Generator;

    std::string username(std::optional<std::string_view> separator = std::nullopt) const;
    std::string domainWord(bool alphanumericOnly = true) const;
    std::string domainSuffix() const;
    std::string domainName(bool alphanumericOnly = true) const;
    std::string email() const;
    std::string url() const;
    std::string password(long long minimumLength = 8, long long maximumLength = 16) const;
    // The same value from 2 to 254 in all four places.
    std::string ipV4Address() const;
    // The same 16-bit value in all eight groups.
    std::string ipV6Address() const;
    std::string hashtag() const;
};

} // namespace mimicore
