// SPDX-License-Identifier: MIT
#include "platform/StoredNumbers.h"

#include "platform/Preferences.h"
#include "platform/TypedNumber.h"

#include <algorithm>
#include <cmath>

namespace kv::stored {

std::optional<std::int64_t> positiveWholeNumber(const Preferences& preferences, const QString& key,
                                                std::int64_t upper) {
    const std::optional<std::int64_t> value = preferences.intValue(key);
    // A missing, zero or negative value counts as unset; a larger one is capped, so a stored 5000
    // with `upper` 1000 gives 1000.
    if (!value || *value <= 0)
        return std::nullopt;
    return std::min(*value, upper);
}

std::optional<double> positiveNumber(const Preferences& preferences, const QString& key, double upper) {
    const std::optional<double> value = preferences.doubleValue(key);
    // NaN and infinities are refused first, because NaN fails `<= 0` and std::min(NaN, upper)
    // would hand the NaN back.
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::nullopt;
    return std::min(*value, upper);
}

std::optional<QString> numberText(const Preferences& preferences, const QString& key, std::int64_t upper) {
    std::optional<QString> text = preferences.stringValue(key);
    if (!text)
        return std::nullopt;
    // Only text that reads as a whole number above `upper` is replaced, by upper's digits.
    // Anything else comes back exactly as stored, including text that is not a number and zero or
    // negative numbers.
    if (const std::optional<std::int64_t> number = readTypedWholeNumber(*text); number && *number > upper)
        return QString::number(upper);
    return text;
}

} // namespace kv::stored
