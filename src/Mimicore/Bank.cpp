// SPDX-License-Identifier: MIT
#include "Mimicore/Bank.h"

#include <optional>

namespace mimicore {

namespace {

// The ISO 13616 check digits of an account number in a country: the number with the country code and "00"
// moved behind it, letters read as 10 to 35, taken modulo 97, subtracted from 98. Nothing when a character is
// neither an ASCII digit nor an upper-case letter.
std::optional<int> ibanCheckDigits(std::string_view countryCode, std::string_view bban) {
    int remainder = 0;
    const auto add = [&remainder](char c) {
        if (c >= '0' && c <= '9') {
            remainder = (remainder * 10 + (c - '0')) % 97;
            return true;
        }
        if (c >= 'A' && c <= 'Z') {
            remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
            return true;
        }
        return false;
    };
    for (const char c : bban)
        if (!add(c))
            return std::nullopt;
    for (const char c : countryCode)
        if (!add(c))
            return std::nullopt;
    add('0');
    add('0');
    return 98 - remainder;
}

} // namespace

std::string Faker::Bank::name() const {
    return valueForKey("bank.name");
}
std::string Faker::Bank::swiftBic() const {
    return valueForKey("bank.swiftBic");
}

// The check digits are computed, so the number passes an IBAN validator; with data a validator could not read
// they stay random, as the pattern "##" gives them.
std::string Faker::Bank::iban() const {
    const std::string countryCode = valueForKey("bank.ibanDetails.bankCountryCode");
    const std::string randomCheck = fillDigits("##");
    const std::string account = bban();
    const std::optional<int> check = countryCode.size() == 2 ? ibanCheckDigits(countryCode, account) : std::nullopt;
    if (!check)
        return countryCode + randomCheck + account;
    return countryCode + static_cast<char>('0' + *check / 10) + static_cast<char>('0' + *check % 10) + account;
}

std::string Faker::Bank::bban() const {
    return fillLetters(valueForKey("bank.ibanDetails.ibanLetterCode"))
           + fillDigits(valueForKey("bank.ibanDetails.ibanDigits"));
}

} // namespace mimicore
