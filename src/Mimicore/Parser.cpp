// SPDX-License-Identifier: MIT
#include "Mimicore/Parser.h"

#include "Mimicore/Config.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace mimicore {

namespace {

// A reference that leads back to itself must end: past this nesting a reference expands to nothing, and one
// fetch stops once it has expanded this many references or holds this many bytes.
constexpr int maxExpansionDepth = 12;
constexpr int maxExpandedReferences = 4096;
constexpr std::size_t maxExpansionLength = 64 * 1024;

// Generations are unique across parsers, so a reference never trusts a resolution made for other data.
std::atomic<std::uint64_t> nextGeneration{1};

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

// Whether two short texts (namespaces) are equal: compared in place, in at most two steps of eight
// characters for the usual lengths, since this runs for every reference a template expands.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    if (a.size() < 8 || a.size() > 16)
        return a == b;
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + a.size() - 8, 8);
    std::memcpy(&b1, b.data() + b.size() - 8, 8);
    return a0 == b0 && a1 == b1;
}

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
    refreshRoots(); // also without data, so that no key counts as found for it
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
    const LocaleNode* value = walkKey(m_root, key);
    return value ? value : walkKey(m_fallbackRoot, key);
}

const LocaleNode* Parser::keep(const LocaleKey& key) const {
    const LocaleNode* value = lookupWithFallback(key.text());
    const bool plain = value && value->kind == LocaleNode::Kind::TextList && value->plainTexts;
    key.m_value = value;
    key.m_plainTexts = plain ? value->texts.data() : nullptr;
    key.m_plainCount = plain ? value->texts.size() : 0;
    key.m_plainShort = plain && value->longestText <= 16;
    key.m_generation = m_generation;
    return value;
}

std::string_view Parser::keySubject(std::string_view key) {
    return key.substr(0, key.find('.'));
}

std::string Parser::fetch(std::string_view key) const {
    TextBuffer result;
    appendFetched(LocaleKey(key), result);
    return result.str();
}

void Parser::appendExpanded(const Template& compiled, std::string_view subject, TextBuffer& out,
                            Places* places) const {
    int budget = maxExpandedReferences;
    expand(compiled, subject, 0, budget, out.size(), out, places);
}

std::string Parser::expandReferences(std::string_view text, std::string_view subject) const {
    const Template compiled = Template::compile(text);
    if (compiled.empty())
        return std::string(text);
    TextBuffer result;
    int budget = maxExpandedReferences;
    std::string space(subject);
    for (char& c : space)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    expand(compiled, space, 0, budget, 0, result, nullptr);
    return result.str();
}

const LocaleNode* Parser::resolve(const TemplateReference& reference, std::string_view space) const {
    const bool relative = reference.space.empty();
    if (reference.resolvedGeneration == m_generation && (!relative || sameText(reference.resolvedSubject, space)))
        return reference.resolved;
    const LocaleNode* value = walkReference(m_root, space, reference.keyParts);
    if (!value)
        value = walkReference(m_fallbackRoot, space, reference.keyParts);
    const bool plain = value && value->kind == LocaleNode::Kind::TextList && value->plainTexts;
    reference.resolved = value;
    reference.resolvedTexts = plain ? value->texts.data() : nullptr;
    reference.resolvedCount = plain ? value->texts.size() : 0;
    reference.resolvedInBlocks = plain && value->longestText <= TextBuffer::blockSize && reference.trailingHasBlock
                                 && reference.trailingPlacesKnown;
    reference.resolvedGeneration = m_generation;
    if (relative)
        reference.resolvedSubject = space;
    return value;
}

namespace {

// Records where a piece's "#" and "?" stand, the piece starting `offset` characters into the expansion.
void notePlaces(Parser::Places& found, std::size_t offset, std::uint64_t digits, std::uint64_t letters, bool known) {
    if (!known || offset >= 64 || (offset != 0 && ((digits | letters) >> (64 - offset)) != 0)) {
        found.known = false;
    } else {
        found.digits |= digits << offset;
        found.letters |= letters << offset;
    }
}

} // namespace

// The usual template (phone numbers, street names) picks each of its pieces from a list of short plain texts.
// Once its references are found, it is written with the end of the text and the random state held in locals:
// every piece and its trailing text one block copy, and nothing read back between them.
bool Parser::expandPlain(const Template& compiled, std::string_view subject, std::size_t start, TextBuffer& out,
                         Places& found) const {
    for (const TemplateReference& reference : compiled.references) {
        resolve(reference, reference.space.empty() ? subject : std::string_view(reference.space));
        if (!reference.resolvedInBlocks)
            return false;
    }
    char* const at = out.room(compiled.references.size() * (1 + 2 * TextBuffer::blockSize));
    const std::size_t offset = out.size() - start;
    std::size_t length = 0;
    m_random->withDraws([&](auto& next) {
        for (const TemplateReference& reference : compiled.references) {
            if (reference.openParenthesis)
                at[length++] = '(';
            const std::size_t count = reference.resolvedCount;
            const LocaleText& text = reference.resolvedTexts[count == 1 ? 0 : RandomSource::drawBelow(next, count)];
            notePlaces(found, offset + length, text.digitPlaces, text.letterPlaces, text.placesKnown);
            std::memcpy(at + length, text.block.data(), TextBuffer::blockSize);
            length += text.length;
            notePlaces(found, offset + length, reference.trailingDigitPlaces, reference.trailingLetterPlaces, true);
            std::memcpy(at + length, reference.trailingBlock.data(), TextBuffer::blockSize);
            length += reference.trailing.size();
        }
    });
    out.grow(length);
    return true;
}

void Parser::expand(const Template& compiled, std::string_view subject, int depth, int& budget, std::size_t start,
                    TextBuffer& out, Places* places) const {
    // Where the pieces' "#" and "?" stand, gathered in locals and handed over at the end.
    Places found;
    const auto note = [&found, start](std::size_t at, std::uint64_t digits, std::uint64_t letters, bool known) {
        notePlaces(found, at - start, digits, letters, known);
    };
    const auto count = static_cast<int>(compiled.references.size());
    if (budget >= count && expandPlain(compiled, subject, start, out, found)) {
        budget -= count;
        if (places)
            *places = found;
        return;
    }
    for (const TemplateReference& reference : compiled.references) {
        if (out.size() - start >= maxExpansionLength || --budget < 0)
            break;
        if (reference.openParenthesis)
            out.push_back('(');
        const std::string_view space = reference.space.empty() ? subject : std::string_view(reference.space);
        const LocaleNode* value = resolve(reference, space);
        // A list of texts without references (the usual entry) is picked from directly.
        const std::size_t count = reference.resolvedCount;
        const LocaleText* text =
            count != 0 ? &reference.resolvedTexts[count == 1 ? 0 : m_random->below(count)] : textOf(value);
        if (text) {
            if (!text->compiled) {
                if (places)
                    note(out.size(), text->digitPlaces, text->letterPlaces, text->placesKnown);
                text->appendTo(out);
            } else if (depth + 1 < maxExpansionDepth) {
                Places inner;
                expand(*text->compiled, space, depth + 1, budget, start, out, places ? &inner : nullptr);
                found.digits |= inner.digits;
                found.letters |= inner.letters;
                found.known = found.known && inner.known;
            }
        }
        if (places)
            note(out.size(), reference.trailingDigitPlaces, reference.trailingLetterPlaces,
                 reference.trailingPlacesKnown);
        out.appendStored(reference.trailing, reference.trailingHasBlock ? &reference.trailingBlock : nullptr);
    }
    if (places)
        *places = found;
}

} // namespace mimicore
