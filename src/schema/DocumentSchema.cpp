// SPDX-License-Identifier: MIT
#include "schema/DocumentSchema.h"

#include "platform/CanonicalText.h"
#include "platform/UuidText.h"
#include "schema/SchemaJson.h"

#include <QJsonArray>

#include <nlohmann/json.hpp>

namespace kv {

// The id is not set here, so its default initialiser runs QUuid::createUuid and every field built
// this way gets a fresh id.
FieldSchema::FieldSchema(QString name, FieldDataType dataType) : name(std::move(name)), dataType(dataType) {}

// Keeps the given id. fromJson uses this constructor so that a decoded field keeps its identity.
FieldSchema::FieldSchema(QUuid id, QString name, FieldDataType dataType)
    : id(id), name(std::move(name)), dataType(dataType) {}

// Names are compared with canonicallyEqual rather than ==, so two spellings that differ only in
// Unicode composition count as equal; the ids must match exactly.
bool FieldSchema::operator==(const FieldSchema& other) const {
    return id == other.id && canonicallyEqual(name, other.name) && dataType == other.dataType;
}

// OrderedJson keeps insertion order, so the members are written as id, then name, then dataType.
OrderedJson FieldSchema::toJson() const {
    OrderedJson object = OrderedJson::object();
    object["id"] = jsonString(uuidText(id));
    object["name"] = jsonString(name);
    object["dataType"] = encodeFieldDataType(dataType);
    return object;
}

FieldSchema FieldSchema::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    using namespace schemajson;
    const QJsonObject object = requireObject(value, codingPath);
    // Fetches a required member and pairs it with the path extended by its key, so a bad name in
    // the third field is reported at ["fields", "[2]", "name"].
    const auto member = [&](const char* key) {
        const QString name = QLatin1String(key);
        return std::pair{requireMember(object, name, codingPath), codingPath + QStringList{name}};
    };
    const auto [idValue, idPath] = member("id");
    const auto [nameValue, namePath] = member("name");
    const auto [typeValue, typePath] = member("dataType");
    return FieldSchema(requireUuid(idValue, idPath), requireString(nameValue, namePath),
                       decodeFieldDataType(typeValue, typePath));
}

// Each FieldSchema built here takes a fresh id, so two calls give schemas that compare unequal
// even though their names and kinds match.
DocumentSchema DocumentSchema::defaultCSVSchema() {
    return DocumentSchema{{
        FieldSchema(QStringLiteral("ID"), FieldDataType::integerAutoIncrement),
        FieldSchema(QStringLiteral("First Name"), FieldDataType::nameFirstName),
        FieldSchema(QStringLiteral("Last Name"), FieldDataType::nameLastName),
        FieldSchema(QStringLiteral("Email"), FieldDataType::internetEmail),
        FieldSchema(QStringLiteral("Phone"), FieldDataType::phonePhoneNumber),
        FieldSchema(QStringLiteral("Address"), FieldDataType::addressStreetAddress),
        FieldSchema(QStringLiteral("City"), FieldDataType::addressCity),
        FieldSchema(QStringLiteral("State"), FieldDataType::addressState),
        FieldSchema(QStringLiteral("Zip Code"), FieldDataType::addressZipCode),
        FieldSchema(QStringLiteral("Country"), FieldDataType::addressCountry),
        FieldSchema(QStringLiteral("Date"), FieldDataType::datetimeDate),
    }};
}

DocumentSchema DocumentSchema::defaultSchema() {
    return DocumentSchema{{
        FieldSchema(QStringLiteral("id"), FieldDataType::integerAutoIncrement),
        FieldSchema(QStringLiteral("firstName"), FieldDataType::nameFirstName),
        FieldSchema(QStringLiteral("lastName"), FieldDataType::nameLastName),
        FieldSchema(QStringLiteral("email"), FieldDataType::internetEmail),
        FieldSchema(QStringLiteral("phone"), FieldDataType::phonePhoneNumber),
        FieldSchema(QStringLiteral("address"), FieldDataType::addressStreetAddress),
        FieldSchema(QStringLiteral("city"), FieldDataType::addressCity),
        FieldSchema(QStringLiteral("state"), FieldDataType::addressState),
        FieldSchema(QStringLiteral("zipCode"), FieldDataType::addressZipCode),
        FieldSchema(QStringLiteral("country"), FieldDataType::addressCountry),
        FieldSchema(QStringLiteral("company"), FieldDataType::companyName),
        FieldSchema(QStringLiteral("jobTitle"), FieldDataType::nameTitle),
        FieldSchema(QStringLiteral("active"), FieldDataType::boolean),
    }};
}

DocumentSchema DocumentSchema::defaultSchema(DummyDocumentFormat format) {
    // Only csv selects the CSV default; txt, json, docx and pdf all get defaultSchema.
    return format == DummyDocumentFormat::csv ? defaultCSVSchema() : defaultSchema();
}

// Fields are written in list order, the same order the writers emit.
OrderedJson DocumentSchema::toJson() const {
    OrderedJson array = OrderedJson::array();
    for (const FieldSchema& field : fields)
        array.push_back(field.toJson());
    OrderedJson object = OrderedJson::object();
    object["fields"] = std::move(array);
    return object;
}

// Only the "fields" member is read; any other members of the object are ignored. An empty array
// gives a schema with no fields. Each element is decoded under the path suffix "[i]", and the
// first element that throws ends the decode.
DocumentSchema DocumentSchema::fromJson(const QJsonValue& value, const QStringList& codingPath) {
    using namespace schemajson;
    const QJsonObject object = requireObject(value, codingPath);
    const QStringList fieldsPath = codingPath + QStringList{QStringLiteral("fields")};
    const QJsonArray array = requireArray(requireMember(object, QStringLiteral("fields"), codingPath), fieldsPath);
    DocumentSchema schema;
    schema.fields.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        schema.fields.append(
            FieldSchema::fromJson(array.at(i), fieldsPath + QStringList{QStringLiteral("[%1]").arg(i)}));
    return schema;
}

// Writes the same ordered object as toJson, as compact text.
QByteArray DocumentSchema::toJsonBytes() const { return compactJsonText(toJson()); }

// Decodes from the document root, with an empty coding path.
DocumentSchema DocumentSchema::fromJsonBytes(const QByteArray& json) {
    return fromJson(schemajson::parseDocument(json));
}

} // namespace kv
