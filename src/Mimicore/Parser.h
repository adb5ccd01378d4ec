// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/LocaleNode.h"
#include "Mimicore/Provider.h"
#include "Mimicore/RandomSource.h"

#include <array>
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
    // The raw stored value in the parser's locale, else in "en"; null when nothing.
    const LocaleNode* lookupWithFallback(std::string_view key) const;
    const LocaleNode* lookup(std::string_view key, const std::string& locale) const;
    // The text before the first "." (the whole key when there is none).
    static std::string_view keySubject(std::string_view key);
    // One random element, or null for an empty list.
    const LocaleText* pickRandom(const std::vector<LocaleText>& list) const;
    std::string expandReferences(std::string_view text, std::string_view subject) const;

    const std::map<std::string, LocaleNode>& data() const { return m_data; }
    Provider& provider() { return m_provider; }
    RandomSource& random() const { return *m_random; }

private:
    const LocaleText* textOf(const LocaleNode* value) const;
    void expand(const Template& compiled, std::string_view subject, int depth, int& budget, std::string& out) const;
    const LocaleNode* resolve(const TemplateReference& reference, std::string_view space) const;
    // The "faker" object of a loaded locale, or null.
    const LocaleNode* fakerOf(const std::string& locale) const;
    void refreshRoots();

    std::string m_locale;
    std::map<std::string, LocaleNode> m_data;
    Provider m_provider;
    std::shared_ptr<RandomSource> m_random;
    // The "faker" objects of the locale and of the fallback "en", found again whenever data changes.
    const LocaleNode* m_root = nullptr;
    const LocaleNode* m_fallbackRoot = nullptr;

    // Where recently fetched keys led, so that the generators' fixed keys do not walk the tree on every call.
    // A slot is chosen by where the key's text lives and trusted only for the same text and generation of data.
    struct RecentKey {
        const char* where = nullptr;
        std::string key;
        const LocaleNode* value = nullptr;
        std::uint64_t generation = 0;
    };
    mutable std::array<RecentKey, 256> m_recentKeys;
    std::uint64_t m_generation = 0;
};

} // namespace mimicore
