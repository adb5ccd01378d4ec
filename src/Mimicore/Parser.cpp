// SPDX-License-Identifier: MIT
#include "Mimicore/Parser.h"

#include "Mimicore/Config.h"

#include <atomic>
#include <cstdio>

namespace mimicore {

namespace {

// A reference that leads back to itself must end: past this nesting a reference expands to nothing, and one
// fetch stops once it has expanded this many references or holds this many bytes.
constexpr int maxExpansionDepth = 12;
constexpr int maxExpandedReferences = 4096;
constexpr std::size_t maxExpansionLength = 64 * 1024;

// Generations are unique across parsers, so a reference never trusts a resolution made for other data.
std::atomic<std::uint64_t> nextGeneration{1};

std::string lowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// Walks the parts of a key from the "faker" object: an object found for a part becomes the place where the
// next part is looked for; any other value (or none) leaves the place unchanged. The value found for the last
// part is the result.
class KeyWalk {
public:
    explicit KeyWalk(const LocaleNode* faker) : m_current(faker) {}
    void step(std::string_view part) {
        m_found = m_current->member(part);
        if (m_found && m_found->kind == LocaleNode::Kind::Object)
            m_current = m_found;
    }
    const LocaleNode* found() const { return m_found; }

private:
    const LocaleNode* m_current;
    const LocaleNode* m_found = nullptr;
};

const LocaleNode* walkKey(const LocaleNode* faker, std::string_view key) {
    if (!faker)
        return nullptr;
    KeyWalk walk(faker);
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = key.find('.', start);
        walk.step(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return walk.found();
        start = dot + 1;
    }
}

const LocaleNode* walkReference(const LocaleNode* faker, std::string_view space,
                                const std::vector<std::string>& parts) {
    if (!faker)
        return nullptr;
    KeyWalk walk(faker);
    walk.step(space);
    for (const std::string& part : parts)
        walk.step(part);
    return walk.found();
}

} // namespace

Parser::Parser(std::string locale, std::shared_ptr<RandomSource> random, Provider provider)
    : m_locale(std::move(locale)), m_provider(std::move(provider)),
      m_random(random ? std::move(random) : std::make_shared<RandomSource>()) {
    loadLocale(m_locale);
    if (m_locale != Config::baseLocale)
        loadLocale(Config::baseLocale);
}

void Parser::setLocale(std::string locale) {
    if (locale == m_locale)
        return;
    m_locale = std::move(locale);
    loadLocale(m_locale);
    refreshRoots();
}

void Parser::loadLocale(const std::string& locale) {
    if (const std::optional<std::string> bytes = m_provider.localeData(locale)) {
        LocaleNode document;
        if (LocaleNode::parse(*bytes, document) && document.kind == LocaleNode::Kind::Object) {
            for (auto& [name, value] : document.members) {
                if (name == locale) {
                    storeLocaleData(locale, std::move(value));
                    return;
                }
            }
        }
    }
    std::printf("JSON file for '%s' locale was not found.\n", locale.c_str());
    std::fflush(stdout);
}

void Parser::storeLocaleData(const std::string& locale, LocaleNode data) {
    m_data[locale] = std::move(data);
    refreshRoots();
}

const LocaleNode* Parser::fakerOf(const std::string& locale) const {
    const auto found = m_data.find(locale);
    if (found == m_data.end())
        return nullptr;
    const LocaleNode* faker = found->second.member("faker");
    return faker && faker->kind == LocaleNode::Kind::Object ? faker : nullptr;
}

void Parser::refreshRoots() {
    m_root = fakerOf(m_locale);
    m_fallbackRoot = m_locale != Config::baseLocale ? fakerOf(Config::baseLocale) : nullptr;
    m_generation = nextGeneration.fetch_add(1);
}

const LocaleNode* Parser::lookup(std::string_view key, const std::string& locale) const {
    return walkKey(fakerOf(locale), key);
}

const LocaleNode* Parser::lookupWithFallback(std::string_view key) const {
    const auto where = reinterpret_cast<std::uintptr_t>(key.data());
    RecentKey& recent = m_recentKeys[((where >> 3) ^ key.size()) % m_recentKeys.size()];
    if (recent.where == key.data() && recent.generation == m_generation && recent.key == key)
        return recent.value;
    const LocaleNode* value = walkKey(m_root, key);
    if (!value)
        value = walkKey(m_fallbackRoot, key);
    recent = {key.data(), std::string(key), value, m_generation};
    return value;
}

std::string_view Parser::keySubject(std::string_view key) {
    return key.substr(0, key.find('.'));
}

const LocaleText* Parser::pickRandom(const std::vector<LocaleText>& list) const {
    if (list.empty())
        return nullptr;
    return &list[list.size() == 1 ? 0 : m_random->below(list.size())];
}

const LocaleText* Parser::textOf(const LocaleNode* value) const {
    if (!value)
        return nullptr;
    if (value->kind == LocaleNode::Kind::Text)
        return &value->texts.front();
    if (value->kind == LocaleNode::Kind::TextList)
        return pickRandom(value->texts);
    return nullptr;
}

std::string Parser::fetch(std::string_view key) const {
    const LocaleText* text = textOf(lookupWithFallback(key));
    if (!text)
        return {};
    if (!text->references)
        return text->text;
    std::string result;
    int budget = maxExpandedReferences;
    expand(*text->references, lowerAscii(keySubject(key)), 0, budget, result);
    return result;
}

std::string Parser::expandReferences(std::string_view text, std::string_view subject) const {
    const Template compiled = Template::compile(text);
    if (compiled.empty())
        return std::string(text);
    std::string result;
    int budget = maxExpandedReferences;
    expand(compiled, lowerAscii(subject), 0, budget, result);
    return result;
}

const LocaleNode* Parser::resolve(const TemplateReference& reference, std::string_view space) const {
    const bool relative = reference.space.empty();
    if (reference.resolvedGeneration == m_generation && (!relative || reference.resolvedSubject == space))
        return reference.resolved;
    const LocaleNode* value = walkReference(m_root, space, reference.keyParts);
    if (!value)
        value = walkReference(m_fallbackRoot, space, reference.keyParts);
    reference.resolved = value;
    reference.resolvedGeneration = m_generation;
    if (relative)
        reference.resolvedSubject = space;
    return value;
}

void Parser::expand(const Template& compiled, std::string_view subject, int depth, int& budget,
                    std::string& out) const {
    for (const TemplateReference& reference : compiled.references) {
        if (out.size() >= maxExpansionLength || --budget < 0)
            return;
        if (reference.openParenthesis)
            out.push_back('(');
        const std::string_view space = reference.space.empty() ? subject : std::string_view(reference.space);
        const LocaleNode* value = resolve(reference, space);
        if (const LocaleText* text = textOf(value)) {
            if (!text->references)
                out += text->text;
            else if (depth + 1 < maxExpansionDepth)
                expand(*text->references, space, depth + 1, budget, out);
        }
        out += reference.trailing;
    }
}

} // namespace mimicore
