// SPDX-License-Identifier: MIT
#include "Mimicore/Generator.h"

namespace mimicore {

Faker::Generator::Generator(std::shared_ptr<Parser> parser) : m_parser(std::move(parser)) {}

std::string Faker::Generator::valueForKey(std::string_view key) const {
    return m_parser->fetch(key);
}

// The first position of the text never takes a 9, so a number pattern never starts with one.
std::string Faker::Generator::fillDigits(std::string_view text) const {
    std::string filled(text);
    for (std::size_t i = 0; i < filled.size(); ++i)
        if (filled[i] == '#')
            filled[i] = Constants::numbers[random().below(i == 0 ? 9 : 10)];
    return filled;
}

std::string Faker::Generator::fillLetters(std::string_view text) const {
    std::string filled(text);
    for (char& c : filled)
        if (c == '?')
            c = Constants::uppercaseLetters[random().below(Constants::uppercaseLetters.size())];
    return filled;
}

std::string Faker::Generator::fillDigitsAndLetters(std::string_view text) const {
    return fillLetters(fillDigits(text));
}

std::string Faker::Generator::keepWordCharacters(std::string_view text) const {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            kept.push_back(c);
    return kept;
}

std::string Faker::Generator::wordsFromLists(std::string_view key) const {
    const LocaleNode* value = m_parser->lookupWithFallback(key);
    if (!value || value->kind != LocaleNode::Kind::WordLists)
        return {};
    std::string words;
    for (const auto& list : value->wordLists) {
        if (list.empty())
            continue;
        if (!words.empty())
            words.push_back(' ');
        words += list[random().below(list.size())];
    }
    return words;
}

} // namespace mimicore
