// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Template.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mimicore {

// A text of the locale data; a text holding "#{" carries its references compiled once at load.
struct LocaleText {
    std::string text;
    std::shared_ptr<const Template> references; // null when the text holds no "#{"
};

// One value of a parsed locale file, kept in a compact tree of our own so that lookups never touch JSON.
class LocaleNode {
public:
    enum class Kind {
        Other,     // a number, boolean, null or mixed array: reads as no text
        Text,      // a string
        TextList,  // an array of strings (possibly empty)
        WordLists, // an array of arrays of strings
        Object,
    };

    Kind kind = Kind::Other;
    std::vector<LocaleText> texts; // one for Text, the choices for TextList
    std::vector<std::vector<std::string>> wordLists;
    std::vector<std::pair<std::string, LocaleNode>> members; // sorted by name
    // How many different texts a TextList holds; unbounded when one of them is a template.
    std::size_t distinctTexts = 0;

    // The member of an object by name, or null.
    const LocaleNode* member(std::string_view name) const;

    // Parses JSON text (a top-level fragment allowed); false when the bytes are not JSON.
    static bool parse(std::string_view json, LocaleNode& out);
};

} // namespace mimicore
