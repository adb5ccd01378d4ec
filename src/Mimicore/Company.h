// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Company names, suffixes, catch phrases and business speak. Each text operation also appends its text to a
// given one (see Faker::Generator).
class Faker::Company : public Faker::Generator {
public:
    using Generator::Generator;

    std::string name() const;
    void name(TextBuffer& out) const;
    std::string suffix() const;
    void suffix(TextBuffer& out) const;
    std::string catchPhrase() const;
    void catchPhrase(TextBuffer& out) const;
    std::string bs() const;
    void bs(TextBuffer& out) const;

private:
    const LocaleKey m_name{"company.name"};
    const LocaleKey m_suffix{"company.suffix"};
    const LocaleKey m_buzzwords{"company.buzzwords"};
    const LocaleKey m_bs{"company.bs"};
};

} // namespace mimicore
