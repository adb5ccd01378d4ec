// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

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

// Appends `value` to `cell` as one CSV cell: enclosed in double quotes, inner ones doubled, when it holds a
// comma, a double quote, a line feed or a carriage return; unchanged otherwise.
void appendCsvCell(const QString& value, QString& cell);

// Appends `text` to `out` as the inside of a JSON string: tab, line feed, carriage return, the double quote
// and the backslash by their short escapes, other characters below U+0020 as \u00XX, the rest unchanged.
void appendJsonEscaped(const QString& text, QString& out);

// The shortest decimal text that reads back as the same number; whole numbers keep ".0" (12.0), very small
// and very large magnitudes take an exponent (1e-05).
QByteArray shortestDouble(double value);
QByteArray shortestFloat(float value);

// Appends the JSON text of `value` to `out`; `scratch` is reused for escaping.
void appendJsonValue(const DummyJsonValue& value, QByteArray& out, QString& scratch);

// Escapes text for XML character data and attributes: & < > " ' as entities.
QString escapeXml(const QString& text);
// Drops the characters XML 1.0 forbids (controls other than tab, line feed and carriage return, unpaired
// surrogates, U+FFFE and U+FFFF).
QString withoutXmlForbidden(const QString& text);

} // namespace documenttext
} // namespace kv
