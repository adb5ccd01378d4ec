// SPDX-License-Identifier: MIT
#include "Mimicore/Gender.h"

#include "Mimicore/Made.h"

namespace mimicore {

// Appends one fetched value of gender.type; binaryType reads gender.binary_type instead.
void Faker::Gender::type(TextBuffer& out) const {
    appendValue(m_type, out);
}
void Faker::Gender::binaryType(TextBuffer& out) const {
    appendValue(m_binaryType, out);
}

// Returns what the appending form writes, through made.
std::string Faker::Gender::type() const {
    return made(*this, &Gender::type);
}
std::string Faker::Gender::binaryType() const {
    return made(*this, &Gender::binaryType);
}

} // namespace mimicore
