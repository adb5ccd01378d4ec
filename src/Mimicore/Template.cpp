// SPDX-License-Identifier: MIT
#include "Mimicore/Template.h"

namespace mimicore {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::vector<std::string> splitAtDots(std::string_view key) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = key.find('.', start);
        parts.emplace_back(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

// Tries to read a reference whose "#{" starts at hash; on success fills the reference and returns the end.
std::size_t readReference(std::string_view text, std::size_t hash, TemplateReference& reference) {
    const std::size_t body = hash + 2;
    const std::size_t close = text.find('}', body);
    if (close == std::string_view::npos || close == body)
        return std::string_view::npos;
    // An optional namespace: letters and a ".", taken only when the key after it is not empty.
    std::size_t keyStart = body;
    std::size_t letters = body;
    while (letters < close && isAsciiLetter(text[letters]))
        ++letters;
    if (letters > body && letters < close && text[letters] == '.' && letters + 1 < close) {
        reference.space.clear();
        for (std::size_t i = body; i < letters; ++i)
            reference.space.push_back(lowerAscii(text[i]));
        keyStart = letters + 1;
    }
    reference.keyParts = splitAtDots(text.substr(keyStart, close - keyStart));
    // The text after "}" up to the next "#" or the end.
    const std::size_t afterClose = close + 1;
    std::size_t trailingEnd = text.find('#', afterClose);
    if (trailingEnd == std::string_view::npos)
        trailingEnd = text.size();
    reference.trailing = std::string(text.substr(afterClose, trailingEnd - afterClose));
    reference.trailingHasBlock = TextBuffer::fillBlock(reference.trailing, reference.trailingBlock);
    reference.trailingPlacesKnown = reference.trailing.size() <= 64;
    for (std::size_t i = 0; reference.trailingPlacesKnown && i < reference.trailing.size(); ++i) {
        reference.trailingDigitPlaces |= std::uint64_t(reference.trailing[i] == '#') << i;
        reference.trailingLetterPlaces |= std::uint64_t(reference.trailing[i] == '?') << i;
    }
    return trailingEnd;
}

} // namespace

// Finds the references left to right, without overlap. At each position a reference may start with "(#{" or
// "#{"; anything between references that is not part of one is skipped.
Template Template::compile(std::string_view text) {
    Template compiled;
    std::size_t position = 0;
    while (position + 1 < text.size()) {
        const std::size_t candidate = text.find_first_of("(#", position);
        if (candidate == std::string_view::npos)
            break;
        TemplateReference reference;
        std::size_t hash = candidate;
        if (text[candidate] == '(') {
            if (text.substr(candidate + 1, 2) != "#{") {
                position = candidate + 1;
                continue;
            }
            reference.openParenthesis = true;
            hash = candidate + 1;
        } else if (text.substr(candidate, 2) != "#{") {
            position = candidate + 1;
            continue;
        }
        const std::size_t end = readReference(text, hash, reference);
        if (end == std::string_view::npos) {
            position = candidate + 1;
            continue;
        }
        compiled.references.push_back(std::move(reference));
        position = end;
    }
    return compiled;
}

} // namespace mimicore
