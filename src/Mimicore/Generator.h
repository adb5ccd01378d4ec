// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/DateFormatter.h"
#include "Mimicore/Faker.h"
#include "Mimicore/Parser.h"

#include <memory>
#include <string>
#include <string_view>

namespace mimicore {

// The base of every generator: the text lookup and the fills that turn "#" into digits and "?" into letters.
class Faker::Generator {
public:
    explicit Generator(std::shared_ptr<Parser> parser);
    virtual ~Generator() = default;

    // Parser::fetch of the key: the text, a random list element, references expanded; empty when nothing.
    virtual std::string valueForKey(std::string_view key) const;
    // Every "#" becomes a random digit ("0" to "8" in the first position, "0" to "9" elsewhere).
    virtual std::string fillDigits(std::string_view text) const;
    // Every "?" becomes a random upper-case letter "A" to "Z".
    virtual std::string fillLetters(std::string_view text) const;
    virtual std::string fillDigitsAndLetters(std::string_view text) const;
    // Keeps only ASCII letters, digits and "_".
    virtual std::string keepWordCharacters(std::string_view text) const;
    // One random word of each non-empty inner list of a list of word lists, joined by " ".
    virtual std::string wordsFromLists(std::string_view key) const;

    struct Constants {
        static constexpr std::string_view uppercaseLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        static constexpr std::string_view numbers = "0123456789";
    };

    const Parser& parser() const { return *m_parser; }
    const DateFormatter& dateFormatter() const { return m_dateFormatter; }

protected:
    RandomSource& random() const { return m_parser->random(); }

    std::shared_ptr<Parser> m_parser;
    DateFormatter m_dateFormatter;
};

} // namespace mimicore
