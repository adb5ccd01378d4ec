// SPDX-License-Identifier: MIT
#include "Mimicore/Generator.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mimicore {

Faker::Generator::Generator(std::shared_ptr<Parser> parser) : m_parser(std::move(parser)) {}

std::string Faker::Generator::valueForKey(std::string_view key) const {
    return m_parser->fetch(key);
}

std::string Faker::Generator::fillDigits(std::string_view text) const {
    TextBuffer filled;
    filled.append(text);
    fillDigitsFrom(filled, 0);
    return filled.str();
}

std::string Faker::Generator::fillLetters(std::string_view text) const {
    TextBuffer filled;
    filled.append(text);
    fillLettersFrom(filled, 0);
    return filled.str();
}

std::string Faker::Generator::fillDigitsAndLetters(std::string_view text) const {
    return fillLetters(fillDigits(text));
}

std::string Faker::Generator::keepWordCharacters(std::string_view text) const {
    TextBuffer kept;
    kept.append(text);
    keepWordCharactersFrom(kept, 0);
    return kept.str();
}

std::string Faker::Generator::wordsFromLists(std::string_view key) const {
    TextBuffer words;
    appendWordsFromLists(LocaleKey(key), words);
    return words.str();
}

// The first position of the text never takes a 9, so a number pattern never starts with one.
// A stored text's places are known from loading; only a template's expansion is searched.
void Faker::Generator::appendFilled(const LocaleKey& key, Fill fill, TextBuffer& out) const {
    const LocaleText* text = m_parser->pick(key);
    if (!text)
        return;
    const std::size_t from = out.size();
    if (text->compiled) {
        // The places come from the pieces the expansion is made of, where they are known: reading the text
        // just written back would wait for its writes.
        Parser::Places places;
        m_parser->appendExpanded(*text->compiled, key.subject(), out, &places);
        if (places.known && out.size() - from <= 64) {
            if (fill != Fill::letters && places.digits != 0)
                random().fillDigitPlaces(out.begin() + from, places.digits);
            if (fill != Fill::digits && places.letters != 0)
                random().fillLetterPlaces(out.begin() + from, places.letters);
            return;
        }
        if (fill != Fill::letters)
            fillDigitsFrom(out, from);
        if (fill != Fill::digits)
            fillLettersFrom(out, from);
        return;
    }
    text->appendTo(out);
    if (fill == Fill::digits && text->hasDigitSlots) {
        random().fillDigitSlots(out.begin() + from, text->digitSlots, text->digitPlaces & 1 ? 9 : 10);
        return;
    }
    if (!text->placesKnown) {
        if (fill != Fill::letters)
            fillDigitsFrom(out, from);
        if (fill != Fill::digits)
            fillLettersFrom(out, from);
        return;
    }
    if (fill != Fill::letters && text->digitPlaces != 0)
        random().fillDigitPlaces(out.begin() + from, text->digitPlaces);
    if (fill != Fill::digits && text->letterPlaces != 0)
        random().fillLetterPlaces(out.begin() + from, text->letterPlaces);
}

// Where c stands in text from `from` on, 64 places at a time, each group filled as fillPlaces fills it.
namespace {
// The places of c among 64 characters from chars on, of which the first length count. With SSE2, 16 at a time;
// a TextBuffer keeps room past its end, so reading a whole 64 from any of its positions stays inside it.
std::uint64_t placesOf(char c, const char* chars, std::size_t length) {
    std::uint64_t places = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (std::size_t i = 0; i < length; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        places |= std::uint64_t(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)))) << i;
    }
    return length < 64 ? places & ((std::uint64_t(1) << length) - 1) : places;
#else
    for (std::size_t i = 0; i < length; ++i)
        places |= std::uint64_t(chars[i] == c) << i;
    return places;
#endif
}

template <typename FillGroup> void forPlacesOf(char c, TextBuffer& text, std::size_t from, FillGroup fillGroup) {
    static_assert(TextBuffer::spare >= 64);
    char* const data = text.begin();
    const std::size_t size = text.size();
    for (std::size_t group = from; group < size; group += 64) {
        const std::uint64_t places = placesOf(c, data + group, std::min<std::size_t>(size - group, 64));
        if (places != 0)
            fillGroup(data + group, places, group == from);
    }
}
} // namespace

void Faker::Generator::fillDigitsFrom(TextBuffer& text, std::size_t from) const {
    forPlacesOf('#', text, from, [this](char* at, std::uint64_t places, bool first) {
        random().fillDigitPlaces(at, places, first);
    });
}

void Faker::Generator::fillLettersFrom(TextBuffer& text, std::size_t from) const {
    forPlacesOf('?', text, from, [this](char* at, std::uint64_t places, bool) {
        random().fillLetterPlaces(at, places);
    });
}

void Faker::Generator::keepWordCharactersFrom(TextBuffer& text, std::size_t from) {
    const auto dropped = [](char c) {
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    };
    text.truncate(static_cast<std::size_t>(std::remove_if(text.begin() + from, text.end(), dropped) - text.begin()));
}

void Faker::Generator::appendWordsFromLists(const LocaleKey& key, TextBuffer& out) const {
    const LocaleNode* value = m_parser->lookupWithFallback(key);
    if (!value || value->kind != LocaleNode::Kind::WordLists)
        return;
    bool first = true;
    for (const auto& list : value->wordLists) {
        if (list.empty())
            continue;
        if (!first)
            out.push_back(' ');
        list[random().below(list.size())].appendTo(out);
        first = false;
    }
}

} // namespace mimicore
