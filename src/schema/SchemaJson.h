// SPDX-License-Identifier: MIT
#pragma once

#include "schema/SchemaCodingError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Strict readers shared by the schema types' JSON forms. Each throws SchemaCodingError naming the coding
// path of the offending value; none substitutes a default.
namespace kv::schemajson {

// The top-level value of JSON text (an object or an array); text that is not JSON throws.
QJsonValue parseDocument(const QByteArray& json);

QJsonObject requireObject(const QJsonValue& value, const QStringList& codingPath);
QJsonArray requireArray(const QJsonValue& value, const QStringList& codingPath);
QString requireString(const QJsonValue& value, const QStringList& codingPath);
// The member `key` of `object`; missing (or null) throws a key-not-found error.
QJsonValue requireMember(const QJsonObject& object, const QString& key, const QStringList& codingPath);

// A UUID in its stored text (platform/UuidText.h), either case; any other text throws a data-corrupted error.
QUuid requireUuid(const QJsonValue& value, const QStringList& codingPath);

// ISO 8601 internet date-time: "2024-05-01T10:00:00Z" or with a "+02:00" style offset, whole seconds.
std::optional<QDateTime> parseInternetDateTime(const QString& text);
// In UTC with whole seconds and the suffix Z; empty for an invalid date or one outside the years 1 to 9999.
QString internetDateTimeText(const QDateTime& date);

} // namespace kv::schemajson
