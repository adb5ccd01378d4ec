// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Names, name prefixes and suffixes, and job titles. Each text operation also appends its text to a given
// one (see Faker::Generator).
class Faker::Name : public Faker::Generator {
public:
    using Generator::Generator;

    std::string firstName() const;
    void firstName(TextBuffer& out) const;
    std::string lastName() const;
    void lastName(TextBuffer& out) const;
    std::string fullName() const;
    void fullName(TextBuffer& out) const;
    std::string prefix() const;
    void prefix(TextBuffer& out) const;
    std::string suffix() const;
    void suffix(TextBuffer& out) const;
    // Descriptor, level and job joined by single spaces.
    std::string title() const;
    void title(TextBuffer& out) const;

private:
    const LocaleKey m_firstName{"name.first_name"};
    const LocaleKey m_lastName{"name.last_name"};
    const LocaleKey m_fullName{"name.name"};
    const LocaleKey m_prefix{"name.prefix"};
    const LocaleKey m_suffix{"name.suffix"};
    const LocaleKey m_titleDescriptor{"name.title.descriptor"};
    const LocaleKey m_titleLevel{"name.title.level"};
    const LocaleKey m_titleJob{"name.title.job"};
};

} // namespace mimicore
