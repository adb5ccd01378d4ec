// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kv {

class Preferences;

// Settings that hold a bounded number, read back as the tool can use them. A stored value beyond the setting's
// upper bound (edited by hand, or left by another version) reads as that bound, so the tool opens working; a
// value not above zero, absent or of another type reads as none, and the tool keeps its default. Only the
// reading is bounded: what a person types stays as typed, and the field says when it is out of range.
namespace stored {

std::optional<std::int64_t> positiveWholeNumber(const Preferences& preferences, const QString& key,
                                                std::int64_t upper);
// Not finite also reads as none.
std::optional<double> positiveNumber(const Preferences& preferences, const QString& key, double upper);
// A setting kept as the text typed into its field: a whole number beyond `upper` reads as `upper`'s text;
// any other text (a smaller number, something that is no number at all) reads as it stands.
std::optional<QString> numberText(const Preferences& preferences, const QString& key, std::int64_t upper);

} // namespace stored
} // namespace kv
