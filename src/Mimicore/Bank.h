// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Bank names, codes and account numbers. Each text operation also appends its text to a given one (see
// Faker::Generator).
class Faker::Bank : public Faker::Generator {
public:
    using Generator::Generator;

    std::string name() const;
    void name(TextBuffer& out) const;
    std::string swiftBic() const;
    void swiftBic(TextBuffer& out) const;
    // Country code, two check digits, then the account number (bban).
    std::string iban() const;
    void iban(TextBuffer& out) const;
    std::string bban() const;
    void bban(TextBuffer& out) const;

private:
    const LocaleKey m_name{"bank.name"};
    const LocaleKey m_swiftBic{"bank.swiftBic"};
    const LocaleKey m_countryCode{"bank.ibanDetails.bankCountryCode"};
    const LocaleKey m_letterCode{"bank.ibanDetails.ibanLetterCode"};
    const LocaleKey m_digits{"bank.ibanDetails.ibanDigits"};
};

} // namespace mimicore
