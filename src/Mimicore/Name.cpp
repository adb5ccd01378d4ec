// SPDX-License-Identifier: MIT
#include "Mimicore/Name.h"

#include "Mimicore/Made.h"

namespace mimicore {

void Faker::Name::firstName(TextBuffer& out) const {
    // Each of these appends one value of its locale key.
    appendValue(m_firstName, out);
}
void Faker::Name::lastName(TextBuffer& out) const {
    appendValue(m_lastName, out);
}
void Faker::Name::fullName(TextBuffer& out) const {
    appendValue(m_fullName, out);
}
void Faker::Name::prefix(TextBuffer& out) const {
    appendValue(m_prefix, out);
}
void Faker::Name::suffix(TextBuffer& out) const {
    appendValue(m_suffix, out);
}

void Faker::Name::title(TextBuffer& out) const {
    // The three picks are joined by single spaces, which are pushed whatever each pick appends.
    appendValue(m_titleDescriptor, out);
    out.push_back(' ');
    appendValue(m_titleLevel, out);
    out.push_back(' ');
    appendValue(m_titleJob, out);
}

std::string Faker::Name::firstName() const {
    // The returning forms build their text through made from the appending forms above.
    return made(*this, &Name::firstName);
}
std::string Faker::Name::lastName() const {
    return made(*this, &Name::lastName);
}
std::string Faker::Name::fullName() const {
    return made(*this, &Name::fullName);
}
std::string Faker::Name::prefix() const {
    return made(*this, &Name::prefix);
}
std::string Faker::Name::suffix() const {
    return made(*this, &Name::suffix);
}
std::string Faker::Name::title() const {
    return made(*this, &Name::title);
}

} // namespace mimicore
