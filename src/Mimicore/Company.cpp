// SPDX-License-Identifier: MIT
#include "Mimicore/Company.h"

#include "Mimicore/Made.h"

namespace mimicore {

// Appends one value of the company.name key as the parser fetches it, references expanded; a
// missing entry appends nothing.
void Faker::Company::name(TextBuffer& out) const {
    appendValue(m_name, out);
}
void Faker::Company::suffix(TextBuffer& out) const {
    appendValue(m_suffix, out);
}
// Takes one random word from each non-empty inner list under company.buzzwords. Nothing is
// appended when that entry is not a list of word lists.
void Faker::Company::catchPhrase(TextBuffer& out) const {
    appendWordsFromLists(m_buzzwords, out);
}
void Faker::Company::bs(TextBuffer& out) const {
    appendWordsFromLists(m_bs, out);
}

// Each returning form passes its appending overload to made as a member pointer.
std::string Faker::Company::name() const {
    return made(*this, &Company::name);
}
std::string Faker::Company::suffix() const {
    return made(*this, &Company::suffix);
}
std::string Faker::Company::catchPhrase() const {
    return made(*this, &Company::catchPhrase);
}
std::string Faker::Company::bs() const {
    return made(*this, &Company::bs);
}

} // namespace mimicore
