// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "Mimicore/TextBuffer.h"

#include <cstddef>

#include <variant>

namespace kv {

// A point of the coordinate field kind.
struct DummyCoordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const DummyCoordinate&) const = default;
};

// One JSON member value of a generated document; its type decides its JSON form.
using DummyJsonValue = std::variant<QString, qint64, double, float, bool, DummyCoordinate>;

// The text forms the document writers share.
namespace documenttext {

// The text forms below work on UTF-8 bytes appended to a buffer: a value is appended first and then put into
// its form in place, so that the common value, which needs no quoting or escaping, is never copied again.

// Makes the text of `text` from `from` on one CSV cell: enclosed in double quotes, inner ones doubled, when it
// holds a comma, a double quote, a line feed or a carriage return; unchanged otherwise.
void quoteCsvFrom(mimicore::TextBuffer& text, std::size_t from);

// Makes the text of `text` from `from` on the inside of a JSON string: tab, line feed, carriage return, the
// double quote and the backslash by their short escapes, other bytes below 0x20 as \u00XX, the rest unchanged.
void escapeJsonFrom(mimicore::TextBuffer& text, std::size_t from);

// Appends text in UTF-8.
void appendUtf8(QStringView text, mimicore::TextBuffer& out);

// The shortest decimal text that reads back as the same number; whole numbers keep ".0" (12.0), very small
// and very large magnitudes take an exponent (1e-05).
void appendShortest(double value, mimicore::TextBuffer& out);
void appendShortest(float value, mimicore::TextBuffer& out);
QByteArray shortestDouble(double value);
QByteArray shortestFloat(float value);
void appendInteger(qint64 value, mimicore::TextBuffer& out);

// Appends the JSON text of `value` to `out`.
void appendJsonValue(const DummyJsonValue& value, mimicore::TextBuffer& out);

// Escapes text for XML character data and attributes: & < > " ' as entities.
QString escapeXml(const QString& text);
// Drops the characters XML 1.0 forbids (controls other than tab, line feed and carriage return, unpaired
// surrogates, U+FFFE and U+FFFF).
QString withoutXmlForbidden(const QString& text);

} // namespace documenttext
} // namespace kv
