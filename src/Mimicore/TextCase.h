// SPDX-License-Identifier: MIT
#pragma once

#include "Mimicore/TextBuffer.h"

#include <string>
#include <string_view>

namespace mimicore {

// Case mapping of UTF-8 text by the full Unicode rules, the same in every user's locale: every script with
// case (Greek with its final sigma, Armenian, Georgian, Cyrillic, Latin digraphs such as "Ǆ"), and mappings
// that change the length ("İ" lower-cases to "i" and a combining dot above).
std::string lowercased(std::string_view text);
// The text with its first character in title case ("ǆ" becomes "ǅ", "ß" becomes "Ss"), the rest unchanged.
std::string capitalizedFirst(std::string_view text);
// The same in place, for the part of text from `from` on.
void lowercaseFrom(TextBuffer& text, std::size_t from);
void capitalizeFrom(TextBuffer& text, std::size_t from);

} // namespace mimicore
