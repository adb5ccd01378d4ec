// SPDX-License-Identifier: MIT
// Readable failure messages and small helpers for the schema tests.
#pragma once

#include "schema/DummyDocumentFormat.h"
#include "schema/FieldDataType.h"
#include "schema/OrderedJson.h"
#include "schema/SchemaCodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kv {
inline void PrintTo(FieldDataType type, std::ostream* out) { *out << caseName(type).toStdString(); }
inline void PrintTo(DummyDocumentFormat format, std::ostream* out) { *out << rawValue(format).toStdString(); }
} // namespace kv

namespace kv::test {

// JSON text as a value; the text is a fixture, so a typo in it fails loudly. Bare strings and numbers are
// wrapped in an array to get through the document reader.
inline QJsonValue json(const char* text) {
    QJsonParseError error{};
    const QByteArray wrapped = QByteArray("[") + text + "]";
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::invalid_argument(std::string("bad fixture: ") + text);
    return document.array().at(0);
}

inline QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The text a schema type writes, as the stored bytes hold it.
inline QString compact(const OrderedJson& value) { return QString::fromUtf8(compactJsonText(value)); }

// What a schema type wrote, read back the way stored text is read.
inline QJsonValue reread(const OrderedJson& value) {
    return QJsonDocument::fromJson("[" + compactJsonText(value) + "]").array().at(0);
}

// The error a decode throws, or nothing when it succeeds.
inline std::optional<SchemaCodingError> decodeFailure(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const SchemaCodingError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace kv::test
