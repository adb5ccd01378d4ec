// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Application names, versions and authors. Each text operation also appends its text to a given one (see
// Faker::Generator).
class Faker::App : public Faker::Generator {
public:
    using Generator::Generator;

    std::string name() const;
    void name(TextBuffer& out) const;
    std::string version() const;
    void version(TextBuffer& out) const;
    std::string author() const;
    void author(TextBuffer& out) const;

private:
    const LocaleKey m_name{"app.name"};
    const LocaleKey m_version{"app.version"};
    const LocaleKey m_author{"app.author"};
};

} // namespace mimicore
