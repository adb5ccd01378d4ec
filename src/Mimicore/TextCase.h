// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace mimicore {

// Case mapping of UTF-8 text that does not depend on the user's locale. Covers ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic letters, the scripts names and words of the locale data are written in; other
// characters are kept as they are.
std::string lowercased(std::string_view text);
// The text with its first character upper-cased.
std::string capitalizedFirst(std::string_view text);

} // namespace mimicore
