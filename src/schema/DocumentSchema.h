// SPDX-License-Identifier: MIT
#pragma once

#include "schema/DummyDocumentFormat.h"
#include "schema/FieldDataType.h"
#include "schema/OrderedJson.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace kv {

// One column (CSV) or member (JSON) of a generated document. The id is the field's identity for the schema
// editor and never changes; names need not be unique or non-empty.
struct FieldSchema {
    QUuid id = QUuid::createUuid();
    QString name;
    FieldDataType dataType = FieldDataType::integerAutoIncrement;

    FieldSchema() = default;
    // A new field with a fresh id.
    FieldSchema(QString name, FieldDataType dataType);
    FieldSchema(QUuid id, QString name, FieldDataType dataType);

    // Same id, the same name under Unicode canonical equivalence, and the same kind.
    bool operator==(const FieldSchema& other) const;

    // {"id": "<UPPER-CASE UUID>", "name": ..., "dataType": {<case>: {}}}, the members in that order.
    OrderedJson toJson() const;
    // Strict: every member required, "id" a UUID, "dataType" one kind. Throws SchemaCodingError.
    static FieldSchema fromJson(const QJsonValue& value, const QStringList& codingPath = {});
};

// The ordered fields of a generated document; the writers emit them in this order.
struct DocumentSchema {
    QList<FieldSchema> fields;

    // New schemas, every field with a fresh id: 11 fields with headings such as "First Name" for CSV, and 13
    // with member names such as "firstName" for every other format.
    static DocumentSchema defaultCSVSchema();
    static DocumentSchema defaultSchema();
    // The default of a document format: the CSV one for CSV, the other for every other format.
    static DocumentSchema defaultSchema(DummyDocumentFormat format);

    // Same number of fields, equal pair by pair in order (ids included).
    bool operator==(const DocumentSchema& other) const { return fields == other.fields; }

    // {"fields": [<field>, ...]}
    OrderedJson toJson() const;
    static DocumentSchema fromJson(const QJsonValue& value, const QStringList& codingPath = {});

    // The compact JSON text of the schema alone (the dummy tool's current schema), and its strict reader,
    // which also throws SchemaCodingError for text that is not JSON.
    QByteArray toJsonBytes() const;
    static DocumentSchema fromJsonBytes(const QByteArray& json);
};

} // namespace kv
