// SPDX-License-Identifier: MIT
#include "schema/SchemaJson.h"

#include "platform/UuidText.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace kv::schemajson {
namespace {

// A missing member or an out-of-range lookup yields an Undefined value, which falls through to
// "nothing".
QString jsonTypeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Being noreturn lets the require functions skip any return after calling it; a typical message
// reads "Expected a string but found a number instead."
[[noreturn]] void mismatch(const QJsonValue& value, const char* expected, const QStringList& codingPath) {
    throw SchemaCodingError(
        SchemaCodingError::Kind::TypeMismatch, codingPath,
        QStringLiteral("Expected %1 but found %2 instead.").arg(QLatin1String(expected), jsonTypeName(value)));
}

} // namespace

// A parse failure carries an empty coding path, since no value has been reached yet.
QJsonValue parseDocument(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw SchemaCodingError(SchemaCodingError::Kind::DataCorrupted, {},
                                QStringLiteral("The given data was not valid JSON: %1").arg(error.errorString()));
    // An array is returned as an array; every other parsed document is returned in its object
    // form.
    if (document.isArray())
        return document.array();
    return document.object();
}

QJsonObject requireObject(const QJsonValue& value, const QStringList& codingPath) {
    if (!value.isObject())
        mismatch(value, "an object", codingPath);
    return value.toObject();
}

QJsonArray requireArray(const QJsonValue& value, const QStringList& codingPath) {
    if (!value.isArray())
        mismatch(value, "an array", codingPath);
    return value.toArray();
}

QString requireString(const QJsonValue& value, const QStringList& codingPath) {
    if (!value.isString())
        mismatch(value, "a string", codingPath);
    return value.toString();
}

// A member holding null counts as missing, so {"name": null} throws KeyNotFound rather than
// TypeMismatch; the path is the enclosing object's, and the key appears only in the description.
QJsonValue requireMember(const QJsonObject& object, const QString& key, const QStringList& codingPath) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw SchemaCodingError(SchemaCodingError::Kind::KeyNotFound, codingPath,
                                QStringLiteral("No value associated with key \"%1\".").arg(key));
    return value;
}

// A non-string fails as a type mismatch inside `requireString`; only a string that is not a UUID
// reaches the data-corrupted error below.
QUuid requireUuid(const QJsonValue& value, const QStringList& codingPath) {
    const QString text = requireString(value, codingPath);
    const std::optional<QUuid> id = uuidFromText(text);
    if (!id)
        throw SchemaCodingError(SchemaCodingError::Kind::DataCorrupted, codingPath,
                                QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return *id;
}

std::optional<QDateTime> parseInternetDateTime(const QString& text) {
    // Qt's own ISO reader also takes fractions, bare dates and missing zones; stored dates are stricter. The
    // pattern must cover the whole text ("$" alone would also take a final line feed).
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|[+-](\\d{2}):(\\d{2}))")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern only checks digit counts, so "2024-02-30" or an hour of 24 gets past it and is
    // rejected here by QDate or QTime.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    // Capture 7 is the whole zone; captures 8 and 9 exist only for a numeric offset.
    if (match.captured(7) != QLatin1String("Z")) {
        const int hours = match.captured(8).toInt();
        const int minutes = match.captured(9).toInt();
        // The pattern takes any two digits, so offsets such as "+24:00" or "+05:60" are rejected
        // here.
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "+05:30" gives (5 × 60 + 30) × 60 = 19800 seconds; "-05:30" gives -19800.
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (match.captured(7).startsWith(QLatin1Char('-')))
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime dateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!dateTime.isValid())
        return std::nullopt;
    // Conversion to UTC makes every date read back carry the same zone, whatever offset the text
    // used.
    return dateTime.toUTC();
}

QString internetDateTimeText(const QDateTime& date) {
    const QDateTime utc = date.toUTC();
    // "yyyy" writes exactly four digits only for years 1 to 9999; other years would produce text
    // the four-digit pattern cannot read.
    if (!utc.isValid() || utc.date().year() < 1 || utc.date().year() > 9999)
        return {}; // no four-digit year: it could not be read back
    // The format has no milliseconds, so any fraction is dropped; the output takes the "Z" branch
    // of `parseInternetDateTime`.
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

} // namespace kv::schemajson
