// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mimicore {

class LocaleNode;

// One reference of a template text: an optional "(" right before "#{", an optional namespace, the key inside
// the braces, and the text after "}" up to the next "#" (or the end). Text outside these pieces is not kept.
struct TemplateReference {
    bool openParenthesis = false;
    std::string space;                 // lower-cased namespace without its ".", empty when the key is relative
    std::vector<std::string> keyParts; // the key inside the braces, split at "."
    std::string trailing;

    // The entry the reference found the last time, kept while the parser's data and the subject stay the same.
    mutable const LocaleNode* resolved = nullptr;
    mutable std::uint64_t resolvedGeneration = 0;
    mutable std::string resolvedSubject;
};

// A template text compiled once into its references. A text without a reference compiles to none, which
// means "use the text unchanged".
struct Template {
    std::vector<TemplateReference> references;

    static Template compile(std::string_view text);
    bool empty() const { return references.empty(); }
};

} // namespace mimicore
