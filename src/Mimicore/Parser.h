// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/LocaleKey.h"
#include "Mimicore/LocaleNode.h"
#include "Mimicore/Provider.h"
#include "Mimicore/RandomSource.h"
#include "Mimicore/TextBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mimicore {

// Answers dotted-key lookups ("address.city") on the locale data: a string as stored, a random element of a
// list, with "#{...}" references replaced by further lookups. Loads its locale, and "en" as the fallback, when
// made. Used by one thread at a time.
class Parser {
public:
    // A provider already holding bytes for a locale is used instead of reading the file (tests, embedders).
    explicit Parser(std::string locale, std::shared_ptr<RandomSource> random = nullptr, Provider provider = {});
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    const std::string& locale() const { return m_locale; }
    // Loads the new locale when it differs; data loaded for other locales stays.
    void setLocale(std::string locale);

    void loadLocale(const std::string& locale);
    void storeLocaleData(const std::string& locale, LocaleNode data);

    // The text under a key: a string, or a random element of a list, references expanded; empty when nothing.
    std::string fetch(std::string_view key) const;
    // The same text appended to out, for a key whose entry is kept between calls. Inline: the generators
    // call it for nearly every value they make.
    [[gnu::always_inline]] void appendFetched(const LocaleKey& key, TextBuffer& out) const {
        if (key.m_generation == m_generation && key.m_plainCount != 0) {
            const LocaleText& text = pickPlain(key);
            if (key.m_plainShort)
                out.appendBlock<16>(text.block.data(), text.length);
            else
                text.appendTo(out);
            return;
        }
        if (const LocaleText* text = textOf(lookupWithFallback(key))) {
            if (text->compiled)
                appendExpanded(*text->compiled, key.subject(), out);
            else
                text->appendTo(out);
        }
    }
    // The stored text a fetch of the key starts from (a string, or a random element of a list), or null.
    [[gnu::always_inline]] const LocaleText* pick(const LocaleKey& key) const {
        if (key.m_generation == m_generation && key.m_plainCount != 0)
            return &pickPlain(key);
        return textOf(lookupWithFallback(key));
    }
    // Where "#" and "?" stand in an expansion, one bit per position counted from its start, as far as the pieces
    // it is made of tell (known is false when one does not, or when it passes 64 characters).
    struct Places {
        std::uint64_t digits = 0;
        std::uint64_t letters = 0;
        bool known = true;
    };
    // A template's expansion appended to out, its relative references looked up under subject; with places,
    // also where its "#" and "?" stand.
    void appendExpanded(const Template& compiled, std::string_view subject, TextBuffer& out,
                        Places* places = nullptr) const;
    // The raw stored value in the parser's locale, else in "en"; null when nothing.
    const LocaleNode* lookupWithFallback(std::string_view key) const;
    const LocaleNode* lookupWithFallback(const LocaleKey& key) const {
        return key.m_generation == m_generation ? key.m_value : keep(key);
    }
    const LocaleNode* lookup(std::string_view key, const std::string& locale) const;
    // The text before the first "." (the whole key when there is none).
    static std::string_view keySubject(std::string_view key);
    // One random element, or null for an empty list.
    const LocaleText* pickRandom(const std::vector<LocaleText>& list) const {
        if (list.empty())
            return nullptr;
        return &list[list.size() == 1 ? 0 : m_random->below(list.size())];
    }
    std::string expandReferences(std::string_view text, std::string_view subject) const;

    const std::map<std::string, LocaleNode>& data() const { return m_data; }
    Provider& provider() { return m_provider; }
    RandomSource& random() const { return *m_random; }

private:
    // A stored string, or a random element of a list of strings; null for anything else.
    const LocaleText* textOf(const LocaleNode* value) const {
        if (!value)
            return nullptr;
        if (value->kind == LocaleNode::Kind::TextList)
            return pickRandom(value->texts);
        return value->kind == LocaleNode::Kind::Text ? &value->texts.front() : nullptr;
    }
    // A random text of a key known to hold a list of plain short texts.
    const LocaleText& pickPlain(const LocaleKey& key) const {
        const std::size_t count = key.m_plainCount;
        return key.m_plainTexts[count == 1 ? 0 : m_random->below(count)];
    }
    // Finds a key's entry and keeps it in the key.
    const LocaleNode* keep(const LocaleKey& key) const;
    void expand(const Template& compiled, std::string_view subject, int depth, int& budget, std::size_t start,
                TextBuffer& out, Places* places) const;
    // Whether every reference of a template finds, under subject, a list of texts without references that fit
    // a block; if so, writes its expansion in one go (the fast road of expand).
    bool expandPlain(const Template& compiled, std::string_view subject, std::size_t start, TextBuffer& out,
                     Places& found) const;
    const LocaleNode* resolve(const TemplateReference& reference, std::string_view space) const;
    // The "faker" object of a loaded locale, or null.
    const LocaleNode* fakerOf(const std::string& locale) const;
    void refreshRoots();

    std::string m_locale;
    std::map<std::string, LocaleNode> m_data;
    Provider m_provider;
    std::shared_ptr<RandomSource> m_random;
    // The "faker" objects of the locale and of the fallback "en", found again whenever data changes, and the
    // generation of that data, which tells kept entries (LocaleKey, template references) whether they still hold.
    const LocaleNode* m_root = nullptr;
    const LocaleNode* m_fallbackRoot = nullptr;
    std::uint64_t m_generation = 0;
};

} // namespace mimicore
