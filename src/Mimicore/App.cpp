// SPDX-License-Identifier: MIT
#include "Mimicore/App.h"

#include "Mimicore/Made.h"

namespace mimicore {

void Faker::App::name(TextBuffer& out) const {
    appendValue(m_name, out);
}
void Faker::App::version(TextBuffer& out) const {
    // Version is the only one of the three whose pattern is filled before appending; name and
    // author are appended as drawn.
    appendFilled(m_version, Fill::digits, out);
}
void Faker::App::author(TextBuffer& out) const {
    appendValue(m_author, out);
}

// The string forms pass the appending overloads to made.
std::string Faker::App::name() const {
    return made(*this, &App::name);
}
std::string Faker::App::version() const {
    return made(*this, &App::version);
}
std::string Faker::App::author() const {
    return made(*this, &App::author);
}

} // namespace mimicore
