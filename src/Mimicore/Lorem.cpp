// SPDX-License-Identifier: MIT
#include "Mimicore/Lorem.h"

#include "Mimicore/Made.h"
#include "Mimicore/TextCase.h"

namespace mimicore {

void Faker::Lorem::word(TextBuffer& out) const {
    // Appends one value of the "lorem.words" entry.
    appendValue(m_words, out);
}

// A count of zero or below appends nothing. Otherwise single spaces go between the words, so 3
// gives "w1 w2 w3".
void Faker::Lorem::words(long long count, TextBuffer& out) const {
    for (long long i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back(' ');
        appendValue(m_words, out);
    }
}

void Faker::Lorem::sentence(long long wordCount, TextBuffer& out) const {
    // from marks where this sentence begins, so capitalizeFrom touches only the new text and not
    // what out already held. A wordCount of 0 appends just ".".
    const std::size_t from = out.size();
    words(wordCount, out);
    out.push_back('.');
    capitalizeFrom(out, from);
}

void Faker::Lorem::sentences(long long count, TextBuffer& out) const {
    for (long long i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back(' ');
        sentence(4, out);
    }
}

void Faker::Lorem::paragraphs(long long count, TextBuffer& out) const {
    for (long long i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back('\n');
        // Each paragraph holds three four-word sentences. Paragraphs are separated by "\n" with
        // none after the last.
        sentences(3, out);
    }
}

void Faker::Lorem::character(TextBuffer& out) const {
    // Draws one random letter from the generator's random source.
    appendRandomLetters(random(), 1, out);
}
void Faker::Lorem::characters(long long count, TextBuffer& out) const {
    appendRandomLetters(random(), count, out);
}

std::string Faker::Lorem::word() const {
    // Each returning form runs its appending form into a fresh buffer through made.
    return made(*this, &Lorem::word);
}
std::string Faker::Lorem::words(long long count) const {
    return made(*this, &Lorem::words, count);
}
std::string Faker::Lorem::sentence(long long wordCount) const {
    return made(*this, &Lorem::sentence, wordCount);
}
std::string Faker::Lorem::sentences(long long count) const {
    return made(*this, &Lorem::sentences, count);
}
std::string Faker::Lorem::paragraph(long long sentenceCount) const {
    // paragraph is sentenceCount four-word sentences, the same text that sentences produces.
    return sentences(sentenceCount);
}
std::string Faker::Lorem::paragraphs(long long count) const {
    return made(*this, &Lorem::paragraphs, count);
}
std::string Faker::Lorem::character() const {
    return made(*this, &Lorem::character);
}
std::string Faker::Lorem::characters(long long count) const {
    return made(*this, &Lorem::characters, count);
}

} // namespace mimicore
