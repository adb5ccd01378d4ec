// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kv {

// A whole number as a person types it into a setting: plain ASCII digits with an optional sign ("-3",
// "+5", "007"), or the number as the user's locale writes it, group separators included ("1,000" in
// English, "1.000" in German); spaces around it are ignored. Nothing for an empty text, letters, a
// fraction or a number beyond the signed 64-bit range.
std::optional<std::int64_t> readTypedWholeNumber(const QString& text);

} // namespace kv
