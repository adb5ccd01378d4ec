// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/Template.h"
#include "Mimicore/TextBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mimicore {

// A text of the locale data; a text holding "#{" carries its references compiled once at load. What a pick
// reads comes first and fits one cache line, since picks from the long lists are what wait on memory.
struct alignas(64) LocaleText {
    static constexpr std::size_t digitSlotCount = 4;

    // The text padded for appending it as one block (TextBuffer::fillBlock); hasBlock is false for a text too
    // long for it.
    TextBuffer::Block block{};
    const Template* compiled = nullptr; // references, when there are any
    std::uint32_t length = 0;
    bool hasBlock = false;
    // Whether digitPlaces and letterPlaces hold where "#" and "?" stand (a text without references of up to
    // 64 characters), so that filling them needs no search.
    bool placesKnown = false;
    // Whether digitSlots lists the positions of at most four "#" of a short text, the unused ones pointing
    // past the text into its block, so that filling them is the same four steps whatever the text.
    bool hasDigitSlots = false;
    std::array<std::uint8_t, digitSlotCount> digitSlots{};
    std::uint64_t digitPlaces = 0; // one bit per position
    std::uint64_t letterPlaces = 0;

    std::string text;
    std::shared_ptr<const Template> references; // null when the text holds no "#{"

    [[gnu::always_inline]] void appendTo(TextBuffer& out) const {
        out.appendStored(std::string_view(text.data(), length), hasBlock ? &block : nullptr);
    }
};

// One value of a parsed locale file, kept in a compact tree of our own so that lookups never touch JSON.
class LocaleNode {
public:
    struct Member;
    enum class Kind {
        Other,     // a number, boolean, null or mixed array: reads as no text
        Text,      // a string
        TextList,  // an array of strings (possibly empty)
        WordLists, // an array of arrays of strings
        Object,
    };

    Kind kind = Kind::Other;
    std::vector<LocaleText> texts; // one for Text, the choices for TextList
    std::vector<std::vector<LocaleText>> wordLists; // words as stored: no references, no places
    std::vector<Member> members; // sorted by name
    // How many different texts a TextList holds; unbounded when one of them is a template.
    std::size_t distinctTexts = 0;
    // Whether a TextList holds only texts without references, the kind of list a pick appends from without
    // looking further (LocaleKey keeps where its texts are).
    bool plainTexts = false;
    // The length of a TextList's longest text.
    std::size_t longestText = 0;

    // The member of an object by name, or null.
    const LocaleNode* member(std::string_view name) const;

    // Parses JSON text (a top-level fragment allowed); false when the bytes are not JSON.
    static bool parse(std::string_view json, LocaleNode& out);
};

// A member of an object, defined once LocaleNode is complete: a standard pair of a name and a node would need the
// node complete where the node's own members are declared, which not every compiler accepts.
struct LocaleNode::Member {
    std::string name;
    LocaleNode value;
};

} // namespace mimicore
