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

} // namespace

// Names and words are mostly ASCII, which needs no table; everything else goes through ICU. Ill-formed
// UTF-8 is passed through as it is.
std::string lowercased(std::string_view text) {
    std::string out;
    if (isAscii(text)) {
        out.resize(text.size());
        std::transform(text.begin(), text.end(), out.begin(), lowerAscii);
        return out;
    }
    out.reserve(text.size() + 8);
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower(rootLocale, 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                              nullptr, status);
    if (U_FAILURE(status))
        return std::string(text);
    return out;
}

std::string capitalizedFirst(std::string_view text) {
    if (text.empty())
        return {};
    if (static_cast<unsigned char>(text.front()) < 0x80) {
        std::string out(text);
        out.front() = upperAscii(out.front());
        return out;
    }
    // The whole text is one title-case segment whose first character is mapped and the rest left alone.
    std::string out;
    out.reserve(text.size() + 8);
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToTitle(rootLocale,
                              U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT,
                              nullptr, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                              status);
    if (U_FAILURE(status))
        return std::string(text);
    return out;
}

} // namespace mimicore
