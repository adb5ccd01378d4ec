// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/TextBuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mimicore {

class LocaleNode;
struct LocaleText;

// One reference of a template text: an optional "(" right before "#{", an optional namespace, the key inside
// the braces, and the text after "}" up to the next "#" (or the end). Text outside these pieces is not kept.
struct TemplateReference {
    bool openParenthesis = false;
    std::string space;                 // lower-cased namespace without its ".", empty when the key is relative
    std::vector<std::string> keyParts; // the key inside the braces, split at "."
    std::string trailing;
    TextBuffer::Block trailingBlock{}; // trailing padded for appending it as one block (TextBuffer::fillBlock)
    bool trailingHasBlock = false;
    // Where "#" and "?" stand in trailing (one bit per position), when it is no longer than 64 characters.
    std::uint64_t trailingDigitPlaces = 0;
    std::uint64_t trailingLetterPlaces = 0;
    bool trailingPlacesKnown = false;

    // The entry the reference found the last time, kept while the parser's data and the subject stay the same.
    mutable const LocaleNode* resolved = nullptr;
    mutable std::uint64_t resolvedGeneration = 0;
    mutable std::string resolvedSubject;
    // When the entry is a list of texts without references: where its texts are, and how many; and whether
    // they all fit a block (resolvedInBlocks), which lets a whole template be written by Parser's fast road.
    mutable const LocaleText* resolvedTexts = nullptr;
    mutable std::size_t resolvedCount = 0;
    mutable bool resolvedInBlocks = false;
};

// A template text compiled once into its references. A text without a reference compiles to none, which
// means "use the text unchanged".
struct Template {
    std::vector<TemplateReference> references;

    static Template compile(std::string_view text);
    bool empty() const { return references.empty(); }
};

} // namespace mimicore
