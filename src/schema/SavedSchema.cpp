// SPDX-License-Identifier: MIT
#include "schema/SavedSchema.h"

#include "platform/CanonicalText.h"
#include "platform/UuidText.h"
#include "schema/SchemaJson.h"

#include <nlohmann/json.hpp>

namespace kv {

// Stores each value exactly as given; unlike `create`, the date keeps any fraction of a second it
// carries.
SavedSchema::SavedSchema(QUuid id, QString name, DocumentSchema schema, DummyDocumentFormat format,
                         QDateTime createdDate)
    : id(id), name(std::move(name)), schema(std::move(schema)), format(format), createdDate(std::move(createdDate)) {}

SavedSchema SavedSchema::create(QString name, DocumentSchema schema, DummyDocumentFormat format) {
    // Stored dates keep whole seconds; dropping the fraction now keeps a new entry equal to itself, and in
    // the same place among entries of the same second, after the library is read back.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The fraction is taken off by subtracting the current milliseconds: at 10:00:00.750 the date
    // becomes 10:00:00.000, which is what `internetDateTimeText` would write and read back.
    return SavedSchema(QUuid::createUuid(), std::move(name), std::move(schema), format,
                       now.addMSecs(-now.time().msec()));
}

// The id is compared first, so entries with different ids are unequal without comparing names or
// schemas.
bool SavedSchema::operator==(const SavedSchema& other) const {
    if (id != other.id)
        return false;
    // Canonical equivalence lets the same name typed with a precomposed or a decomposed accent
    // count as equal.
    if (!canonicallyEqual(name, other.name))
        return false;
    // QDateTime equality compares instants, so a date read back in UTC equals one held with
    // another offset for the same moment.
    return schema == other.schema && format == other.format && createdDate == other.createdDate;
}

OrderedJson SavedSchema::toJson() const {
    // The date is formatted before any member is built, so an unwritable date throws before any
    // part of the object exists.
    const QString date = schemajson::internetDateTimeText(createdDate);
    if (date.isEmpty())
        throw SchemaCodingError(SchemaCodingError::Kind::DataCorrupted, {QStringLiteral("createdDate")},
                                QStringLiteral("The saved schema \"%1\" has no valid creation date.").arg(name));
    OrderedJson object = OrderedJson::object();
    object["id"] = jsonString(uuidText(id));
    object["name"] = jsonString(name);
    object["schema"] = schema.toJson();
    object["format"] = encodeDummyDocumentFormat(format);
    object["createdDate"] = jsonString(date);
    return object;
}

// Members are read in the order id, name, schema, format, createdDate, and the first failure
// throws with that member's path appended to `codingPath`.
SavedSchema SavedSchema::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    using namespace schemajson;
    const QJsonObject object = requireObject(value, codingPath);
    const auto member = [&](const char* key) { return requireMember(object, QLatin1String(key), codingPath); };
    const auto path = [&](const char* key) { return codingPath + QStringList{QLatin1String(key)}; };

    SavedSchema saved;
    saved.id = requireUuid(member("id"), path("id"));
    saved.name = requireString(member("name"), path("name"));
    saved.schema = DocumentSchema::fromJson(member("schema"), path("schema"));
    saved.format = decodeDummyDocumentFormat(member("format"), path("format"));
    const QString dateText = requireString(member("createdDate"), path("createdDate"));
    // The result is already in UTC: "2024-05-01T12:00:00+02:00" comes back as 10:00:00Z.
    const std::optional<QDateTime> date = parseInternetDateTime(dateText);
    if (!date)
        throw SchemaCodingError(SchemaCodingError::Kind::DataCorrupted, path("createdDate"),
                                QStringLiteral("Expected date string to be ISO8601-formatted."));
    saved.createdDate = *date;
    return saved;
}

} // namespace kv
