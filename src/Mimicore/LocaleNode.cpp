// SPDX-License-Identifier: MIT
#include "Mimicore/LocaleNode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace mimicore {

namespace {

// A text taken as it is stored.
LocaleText makeWord(std::string text) {
    // The length is kept next to the block so that appendTo reads both from the first cache line.
    // When fillBlock cannot pad the text into a block, hasBlock is false and appendTo passes null,
    // so the text is appended from its string instead.
    LocaleText entry;
    entry.text = std::move(text);
    entry.length = static_cast<std::uint32_t>(entry.text.size());
    entry.hasBlock = TextBuffer::fillBlock(entry.text, entry.block);
    return entry;
}

// A text with "#{" but no complete reference ("#{abc", "(#{") is no template: it is read unchanged.
LocaleText makeText(std::string text) {
    // The text starts out as a plain word, so a template still has its length and block filled in.
    LocaleText entry = makeWord(std::move(text));
    if (entry.text.find("#{") != std::string::npos) {
        Template compiled = Template::compile(entry.text);
        if (!compiled.empty()) {
            // The compiled template lives on the heap behind the shared pointer. That keeps the
            // raw compiled pointer valid when this LocaleText is copied or moved, for example when
            // its vector grows.
            entry.references = std::make_shared<const Template>(std::move(compiled));
            entry.compiled = entry.references.get();
            return entry; // its expansion has places of its own
        }
    }
    // Places are recorded only for texts of at most 64 characters, one bit per position, so every
    // shift stays below 64. For example, "##-?" gives digitPlaces 0b0011 and letterPlaces 0b1000.
    entry.placesKnown = entry.text.size() <= 64;
    for (std::size_t i = 0; entry.placesKnown && i < entry.text.size(); ++i) {
        entry.digitPlaces |= std::uint64_t(entry.text[i] == '#') << i;
        entry.letterPlaces |= std::uint64_t(entry.text[i] == '?') << i;
    }
    const int digits = __builtin_popcountll(entry.digitPlaces);
    // Digit slots need at most four "#" and a text shorter than a block, so that every slot can
    // point inside the block.
    if (entry.placesKnown && digits <= int(LocaleText::digitSlotCount) && entry.text.size() < TextBuffer::blockSize) {
        entry.hasDigitSlots = true;
        // Unused slots point at the block's last byte, which lies past the text because the text
        // is shorter than the block. For "#a#" the slots become {0, 2, blockSize - 1, blockSize -
        // 1}.
        entry.digitSlots.fill(static_cast<std::uint8_t>(TextBuffer::blockSize - 1));
        std::size_t slot = 0;
        // Each step clears the lowest set bit, so the slots are filled in ascending position
        // order.
        for (std::uint64_t places = entry.digitPlaces; places != 0; places &= places - 1)
            entry.digitSlots[slot++] = static_cast<std::uint8_t>(__builtin_ctzll(places));
    }
    return entry;
}

// An empty array counts as all strings, so [] becomes an empty TextList and never WordLists.
bool allStrings(const nlohmann::json& array) {
    return std::all_of(array.begin(), array.end(), [](const nlohmann::json& v) { return v.is_string(); });
}

// Strings are moved out of the JSON value, so the document is consumed as it is converted.
// Numbers, booleans, null and mixed arrays leave the node as Kind::Other.
void convert(nlohmann::json& value, LocaleNode& node) {
    if (value.is_string()) {
        node.kind = LocaleNode::Kind::Text;
        node.texts.push_back(makeText(std::move(value.get_ref<std::string&>())));
    } else if (value.is_object()) {
        node.kind = LocaleNode::Kind::Object;
        node.members.reserve(value.size());
        for (auto& [name, member] : value.items()) {
            node.members.push_back(LocaleNode::Member{name, LocaleNode{}});
            convert(member, node.members.back().value);
        }
        // Members are sorted so that member() can search them with lower_bound.
        std::sort(node.members.begin(), node.members.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
    } else if (value.is_array() && allStrings(value)) {
        node.kind = LocaleNode::Kind::TextList;
        node.texts.reserve(value.size());
        for (auto& element : value)
            node.texts.push_back(makeText(std::move(element.get_ref<std::string&>())));
        // The set holds views into the texts' own strings. These stay valid because node.texts is
        // not changed after this point.
        std::unordered_set<std::string_view> distinct;
        for (const LocaleText& text : node.texts) {
            distinct.insert(text.text);
            node.longestText = std::max(node.longestText, text.text.size());
        }
        const bool templated = std::any_of(node.texts.begin(), node.texts.end(),
                                           [](const LocaleText& text) { return text.references != nullptr; });
        // A template can expand to many different texts, so any template in the list makes the
        // count unbounded.
        node.distinctTexts = templated ? SIZE_MAX : distinct.size();
        // An empty list is never plain, so a plain list always has a text to pick.
        node.plainTexts = !node.texts.empty() && std::none_of(node.texts.begin(), node.texts.end(),
                                                              [](const LocaleText& text) { return text.compiled; });
    } else if (value.is_array() && std::all_of(value.begin(), value.end(), [](const nlohmann::json& v) {
                   return v.is_array() && allStrings(v);
               })) {
        // Words go through makeWord, so a "#{" inside a word stays literal text with no places
        // recorded.
        node.kind = LocaleNode::Kind::WordLists;
        for (auto& inner : value) {
            auto& words = node.wordLists.emplace_back();
            for (auto& word : inner)
                words.push_back(makeWord(std::move(word.get_ref<std::string&>())));
        }
    }
}

} // namespace

const LocaleNode* LocaleNode::member(std::string_view name) const {
    if (kind != Kind::Object)
        return nullptr;
    // The search relies on the members being sorted by convert. The result is null for a node that
    // is not an object and for a name that is not present.
    const auto it = std::lower_bound(members.begin(), members.end(), name,
                                     [](const auto& entry, std::string_view n) { return entry.name < n; });
    return it != members.end() && it->name == name ? &it->value : nullptr;
}

bool LocaleNode::parse(std::string_view json, LocaleNode& out) {
    // Parsing with no callback and exceptions off returns a discarded value for bytes that are not
    // JSON. On that failure, out is left untouched.
    nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded())
        return false;
    // out is reset first so that nothing from an earlier parse remains in the new tree.
    out = LocaleNode{};
    convert(document, out);
    return true;
}

} // namespace mimicore
