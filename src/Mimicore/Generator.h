// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/DateFormatter.h"
#include "Mimicore/Faker.h"
#include "Mimicore/LocaleKey.h"
#include "Mimicore/Parser.h"
#include "Mimicore/TextBuffer.h"

#include <memory>
#include <string>
#include <string_view>

namespace mimicore {

// The base of every generator: the text lookup and the fills that turn "#" into digits and "?" into letters.
//
// Every generator offers each text operation in two forms: one returns the text, and one of the same name
// appends it to a text given as its last argument. The appending form is the one to use for many values in a
// row (a document's cells): a reused text needs no new memory per value.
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

    // What valueForKey gives for a kept key, appended to out.
    void appendValue(const LocaleKey& key, TextBuffer& out) const { m_parser->appendFetched(key, out); }
    // What valueForKey gives for a kept key, appended to out and filled: its "#" as fillDigits fills them and,
    // with Fill::digitsAndLetters, then its "?" as fillLetters does (Fill::letters: only the "?").
    enum class Fill { digits, digitsAndLetters, letters };
    void appendFilled(const LocaleKey& key, Fill fill, TextBuffer& out) const;
    // fillDigits and fillLetters of the part of text from `from` on, in place; the first position is `from`.
    void fillDigitsFrom(TextBuffer& text, std::size_t from) const;
    void fillLettersFrom(TextBuffer& text, std::size_t from) const;
    // Removes from text, from `from` on, what keepWordCharacters removes.
    static void keepWordCharactersFrom(TextBuffer& text, std::size_t from);
    // What wordsFromLists gives for a kept key, appended to out.
    void appendWordsFromLists(const LocaleKey& key, TextBuffer& out) const;

    std::shared_ptr<Parser> m_parser;
    DateFormatter m_dateFormatter;
};

} // namespace mimicore
