// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Generator.h"

#include <string>

namespace mimicore {

// Placeholder words, sentences and paragraphs, and random letters.
class Faker::Lorem : public Faker::Generator {
public:
    using Generator::Generator;

    std::string word() const;
    std::string words(long long count) const;
    // The words followed by ".", the first character capitalised.
    std::string sentence(long long wordCount) const;
    // Sentences of four words joined by " ".
    std::string sentences(long long count) const;
    std::string paragraph(long long sentenceCount) const;
    // Paragraphs of three sentences joined by "\n".
    std::string paragraphs(long long count) const;
    std::string character() const;
    std::string characters(long long count) const;
};

} // namespace mimicore
