// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mimicore {

class LocaleNode;
struct LocaleText;

// A dotted key of the locale data ("address.city") as a generator asks for it again and again: its parser
// finds the entry once and keeps it while the parser's data stays the same. Used by one thread at a time, as
// its generator is.
class LocaleKey {
public:
    explicit LocaleKey(std::string_view key);

    const std::string& text() const { return m_key; }
    // The key's first part, lower-cased: where the relative references of its templates are looked up.
    const std::string& subject() const { return m_subject; }

private:
    friend class Parser;
    std::string m_key;
    std::string m_subject;
    mutable const LocaleNode* m_value = nullptr;
    mutable std::uint64_t m_generation = 0;
    // The texts of a list of plain short texts (LocaleNode::plainTexts), which a pick copies a block of
    // directly; no count for any other entry.
    mutable const LocaleText* m_plainTexts = nullptr;
    mutable std::size_t m_plainCount = 0;
    mutable bool m_plainShort = false; // every text of the list is at most 16 characters long
};

} // namespace mimicore
