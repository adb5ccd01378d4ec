// SPDX-License-Identifier: MIT
#include "platform/TypedNumber.h"

#include <QLocale>

#include <charconv>

namespace kv {
namespace {

std::optional<std::int64_t> plainDigits(const QString& text) {
    const QByteArray ascii = text.toLatin1();
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    // std::from_chars takes no leading '+', so it is skipped. "+-5" keeps its '+' and fails, and a
    // lone "+" is not skipped.
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-')
        ++begin;
    std::int64_t value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value);
    // Any leftover text ("12a"), an empty text or a value out of range fails here and falls back
    // to the locale parse.
    if (begin == end || error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> readTypedWholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const std::optional<std::int64_t> plain = plainDigits(trimmed))
        return plain;
    bool ok = false;
    // This uses the default locale, so "1,000" gives 1000 under English rules.
    const qlonglong value = QLocale().toLongLong(trimmed, &ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

} // namespace kv
