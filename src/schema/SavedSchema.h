// SPDX-License-Identifier: MIT
#pragma once

#include "schema/DocumentSchema.h"
#include "schema/DummyDocumentFormat.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace kv {

// A document schema the user saved under a name for one document format. Identified by `id`; callers change a
// copy and hand it back to the library.
struct SavedSchema {
    QUuid id;
    QString name;
    DocumentSchema schema;
    DummyDocumentFormat format = DummyDocumentFormat::csv;
    QDateTime createdDate;

    SavedSchema() = default;
    SavedSchema(QUuid id, QString name, DocumentSchema schema, DummyDocumentFormat format, QDateTime createdDate);
    // A new saved schema: a fresh id, created now (to the whole second, as it is stored).
    static SavedSchema create(QString name, DocumentSchema schema, DummyDocumentFormat format);

    // All five fields; names under Unicode canonical equivalence, dates to the exact instant.
    bool operator==(const SavedSchema& other) const;

    // {"id", "name", "schema", "format", "createdDate"} in that order, the date as an ISO 8601 internet
    // date-time in UTC with whole seconds. Throws SchemaCodingError when the date is not valid (it could not be
    // read back).
    OrderedJson toJson() const;
    // Strict: every key required, "id" a UUID in either case, "format" one of the five raw values, the date an
    // internet date-time. Other keys are ignored. Throws SchemaCodingError.
    static SavedSchema fromJson(const QJsonValue& value, const QStringList& codingPath = {});
};

} // namespace kv
