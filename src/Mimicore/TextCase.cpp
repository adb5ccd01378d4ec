// SPDX-License-Identifier: MIT
#include "Mimicore/TextCase.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringoptions.h>

#include <algorithm>

namespace mimicore {

namespace {

// The root locale: no language's special rules (Turkish, Lithuanian) apply, whatever the user's locale is.
constexpr const char* rootLocale = "";

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

icu::StringPiece piece(std::string_view text) {
    return icu::StringPiece(text.data(), static_cast<int32_t>(text.size()));
}

// Replaces text from `from` on by what map writes for it; leaves it as it is when ICU fails.
template <typename Map> void mapFrom(TextBuffer& text, std::size_t from, Map map) {
    std::string mapped;
    mapped.reserve(text.size() - from + 8);
    icu::StringByteSink<std::string> sink(&mapped);
    UErrorCode status = U_ZERO_ERROR;
    map(piece(text.view().substr(from)), sink, status);
    if (U_SUCCESS(status))
        text.replaceFrom(from, mapped);
}

} // namespace

// Names and words are mostly ASCII, which needs no table; everything else goes through ICU. Ill-formed
// UTF-8 is passed through as it is.
void lowercaseFrom(TextBuffer& text, std::size_t from) {
    if (isAscii(text.view().substr(from))) {
        std::transform(text.begin() + from, text.end(), text.begin() + from, lowerAscii);
        return;
    }
    mapFrom(text, from, [](icu::StringPiece source, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8ToLower(rootLocale, 0, source, sink, nullptr, status);
    });
}

// The whole part is one title-case segment whose first character is mapped and the rest left alone.
void capitalizeFrom(TextBuffer& text, std::size_t from) {
    if (from >= text.size())
        return;
    if (static_cast<unsigned char>(text[from]) < 0x80) {
        text[from] = upperAscii(text[from]);
        return;
    }
    mapFrom(text, from, [](icu::StringPiece source, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8ToTitle(rootLocale,
                                  U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT,
                                  nullptr, source, sink, nullptr, status);
    });
}

std::string lowercased(std::string_view text) {
    TextBuffer out;
    out.append(text);
    lowercaseFrom(out, 0);
    return out.str();
}

std::string capitalizedFirst(std::string_view text) {
    TextBuffer out;
    out.append(text);
    capitalizeFrom(out, 0);
    return out.str();
}

} // namespace mimicore
