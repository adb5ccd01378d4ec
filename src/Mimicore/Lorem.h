// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Placeholder words, sentences and paragraphs, and random letters. Each text operation also appends its text
// to a given one (see Faker::Generator).
class Faker::Lorem : public Faker::Generator {
public:
    using Generator::Generator;

    std::string word() const;
    void word(TextBuffer& out) const;
    std::string words(long long count) const;
    void words(long long count, TextBuffer& out) const;
    // The words followed by ".", the first character capitalised.
    std::string sentence(long long wordCount) const;
    void sentence(long long wordCount, TextBuffer& out) const;
    // Sentences of four words joined by " ".
    std::string sentences(long long count) const;
    void sentences(long long count, TextBuffer& out) const;
    std::string paragraph(long long sentenceCount) const;
    // Paragraphs of three sentences joined by "\n".
    std::string paragraphs(long long count) const;
    void paragraphs(long long count, TextBuffer& out) const;
    std::string character() const;
    void character(TextBuffer& out) const;
    std::string characters(long long count) const;
    void characters(long long count, TextBuffer& out) const;

private:
    const LocaleKey m_words{"lorem.words"};
};

} // namespace mimicore
