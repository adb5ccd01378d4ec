// SPDX-License-Identifier: MIT
#include "schema/DocumentSchema.h"

#include "SchemaTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using kv::DocumentSchema;
using kv::DummyDocumentFormat;
using kv::FieldDataType;
using kv::FieldSchema;
using namespace kv::test;

namespace {

using NamedKinds = QList<std::pair<QString, FieldDataType>>;

// Tests DocumentSchema's two default field lists, field and schema equality, the exact JSON text
// it writes, and round trips through bytes and through a JSON value. It also tests how decoding
// fails: the whole schema is rejected and an error kind and path are reported. namesAndKinds and
// ids reduce a schema to what each check compares, so defaults can be matched while their random
// ids are compared apart. Failing decodes are captured with decodeFailure from the test support,
// which exposes the error's kind, coding path and description.
NamedKinds namesAndKinds(const DocumentSchema& schema) {
    NamedKinds result;
    for (const FieldSchema& field : schema.fields)
        result.append({field.name, field.dataType});
    return result;
}

// A set drops repeated ids, so comparing its size with the field count shows that all ids in one
// schema are distinct.
QSet<QUuid> ids(const DocumentSchema& schema) {
    QSet<QUuid> result;
    for (const FieldSchema& field : schema.fields)
        result.insert(field.id);
    return result;
}

TEST(DocumentSchema, DefaultSchemasHoldTheirFieldsWithFreshIdsOnEveryCall) {
    // The CSV default uses spaced, capitalised names and ends with Date. The other default uses
    // camelCase names and ends with company, jobTitle and active instead.
    const NamedKinds csv{{"ID", FieldDataType::integerAutoIncrement}, {"First Name", FieldDataType::nameFirstName},
                         {"Last Name", FieldDataType::nameLastName},  {"Email", FieldDataType::internetEmail},
                         {"Phone", FieldDataType::phonePhoneNumber},  {"Address", FieldDataType::addressStreetAddress},
                         {"City", FieldDataType::addressCity},        {"State", FieldDataType::addressState},
                         {"Zip Code", FieldDataType::addressZipCode}, {"Country", FieldDataType::addressCountry},
                         {"Date", FieldDataType::datetimeDate}};
    const NamedKinds other{
        {"id", FieldDataType::integerAutoIncrement}, {"firstName", FieldDataType::nameFirstName},
        {"lastName", FieldDataType::nameLastName},   {"email", FieldDataType::internetEmail},
        {"phone", FieldDataType::phonePhoneNumber},  {"address", FieldDataType::addressStreetAddress},
        {"city", FieldDataType::addressCity},        {"state", FieldDataType::addressState},
        {"zipCode", FieldDataType::addressZipCode},  {"country", FieldDataType::addressCountry},
        {"company", FieldDataType::companyName},     {"jobTitle", FieldDataType::nameTitle},
        {"active", FieldDataType::boolean}};
    struct Case {
        DocumentSchema (*make)();
        NamedKinds expected;
    } cases[] = {{&DocumentSchema::defaultCSVSchema, csv},
                 {static_cast<DocumentSchema (*)()>(&DocumentSchema::defaultSchema), other}};
    for (const Case& c : cases) {
        const DocumentSchema first = c.make();
        const DocumentSchema second = c.make();
        EXPECT_EQ(namesAndKinds(first), c.expected);
        EXPECT_EQ(namesAndKinds(second), c.expected);
        // Names and kinds match, so the inequality can come only from the ids.
        EXPECT_NE(first, second); // same names and kinds, other ids
        EXPECT_EQ(ids(first).size(), c.expected.size());
        // No id is shared between two calls, so each call creates new ids.
        EXPECT_TRUE(ids(first).intersect(ids(second)).isEmpty());
    }

    // The csv format gives the CSV list; json, txt, docx and pdf all give the other list.
    EXPECT_EQ(namesAndKinds(DocumentSchema::defaultSchema(DummyDocumentFormat::csv)), csv);
    for (const DummyDocumentFormat format :
         {DummyDocumentFormat::json, DummyDocumentFormat::txt, DummyDocumentFormat::docx, DummyDocumentFormat::pdf})
        EXPECT_EQ(namesAndKinds(DocumentSchema::defaultSchema(format)), other);
}

TEST(DocumentSchema, EqualityComparesIdsNamesAndKindsInOrder) {
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const FieldSchema field(a, QStringLiteral("City"), FieldDataType::addressCity);
    // "é" composed and decomposed spell the same name.
    EXPECT_EQ(FieldSchema(a, QStringLiteral("caf\u00e9"), FieldDataType::addressCity),
              FieldSchema(a, QStringLiteral("cafe\u0301"), FieldDataType::addressCity));
    // Each variant differs from field in exactly one part: the id, the letter case of the name, or
    // the kind; name comparison is case-sensitive.
    EXPECT_NE(field, FieldSchema(b, QStringLiteral("City"), FieldDataType::addressCity));
    EXPECT_NE(field, FieldSchema(a, QStringLiteral("city"), FieldDataType::addressCity));
    EXPECT_NE(field, FieldSchema(a, QStringLiteral("City"), FieldDataType::addressState));

    const FieldSchema other(b, QStringLiteral("Zip"), FieldDataType::addressZipCode);
    // Schemas compare field by field in order, so reversing or dropping a field makes them
    // unequal.
    const DocumentSchema inOrder{{field, other}};
    const DocumentSchema reversed{{other, field}};
    const DocumentSchema shorter{{field}};
    EXPECT_EQ(inOrder, DocumentSchema(inOrder));
    EXPECT_NE(inOrder, reversed);
    EXPECT_NE(shorter, inOrder);
    EXPECT_EQ(DocumentSchema{}, DocumentSchema{});

    // A copy is a value of its own.
    DocumentSchema original{{field}};
    // Renaming the copy's field must leave the original's name as it was.
    DocumentSchema copy = original;
    copy.fields[0].name = QStringLiteral("Town");
    EXPECT_EQ(original.fields[0].name, QStringLiteral("City"));
}

// A field's members are written as "id", "name", "dataType", in that order.
TEST(DocumentSchema, EncodesFieldsInOrderWithUpperCaseIdsAndMembersInTheirOrder) {
    const QUuid id = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    // The quotes in the name must come out escaped as \" in the JSON text.
    const FieldSchema field(id, QStringLiteral("Zip \"code\""), FieldDataType::addressZipCode);
    EXPECT_TRUE(kv::compactJsonText(field.toJson()).startsWith(R"({"id":)"));
    const DocumentSchema schema{{field, FieldSchema(id, QStringLiteral("b"), FieldDataType::uuid)}};
    // A lower-case id is written in upper case without braces, and each kind becomes a one-member
    // object with an empty value. The two fields share an id, and encoding accepts that.
    EXPECT_EQ(QString::fromUtf8(schema.toJsonBytes()),
              QStringLiteral(R"({"fields":[{"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"Zip \"code\"",)"
                             R"("dataType":{"addressZipCode":{}}},)"
                             R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"b","dataType":{"uuid":{}}}]})"));
    // An empty schema writes an empty fields array, and decoding that gives an empty schema back.
    EXPECT_EQ(QString::fromUtf8(DocumentSchema{}.toJsonBytes()), QStringLiteral(R"({"fields":[]})"));
    EXPECT_EQ(DocumentSchema::fromJsonBytes(R"({"fields":[]})"), DocumentSchema{});
}

TEST(DocumentSchema, RoundTripKeepsIdsAndAcceptsDuplicateOrEmptyNames) {
    DocumentSchema schema = DocumentSchema::defaultSchema();
    // An empty name, a name repeating the first field's, and a name with CJK text and an emoji
    // outside the Basic Multilingual Plane must all survive both round trips.
    schema.fields.append(FieldSchema(QString(), FieldDataType::loremWords));
    schema.fields.append(FieldSchema(QStringLiteral("id"), FieldDataType::uuid)); // same name as the first
    schema.fields.append(FieldSchema(QStringLiteral("\u540d\u524d \U0001F600"), FieldDataType::bankIban));
    EXPECT_EQ(DocumentSchema::fromJsonBytes(schema.toJsonBytes()), schema);
    // The second round trip goes through the JSON value as passed through reread from the test
    // support, not through the bytes.
    EXPECT_EQ(DocumentSchema::fromJson(reread(schema.toJson())), schema);
}

TEST(DocumentSchema, DecodingIgnoresMemberOrderAndUnknownMembers) {
    // The top-level version member and the field's extra member are ignored, the field's members
    // come in any order, and a lower-case id is accepted.
    const DocumentSchema schema = DocumentSchema::fromJsonBytes(
        R"({"version":2,"fields":[{"name":"n","extra":true,"dataType":{"uuid":{}},"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427"}]})");
    ASSERT_EQ(schema.fields.size(), 1);
    EXPECT_EQ(schema.fields[0].id, QUuid::fromString(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427")));
    EXPECT_EQ(schema.fields[0].name, QStringLiteral("n"));
    EXPECT_EQ(schema.fields[0].dataType, FieldDataType::uuid);
}

TEST(DocumentSchema, MalformedSchemasFailAsAWholeAndSayWhere) {
    using Kind = kv::SchemaCodingError::Kind;
    const char* good = R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"n","dataType":{"uuid":{}}})";
    // A valid field goes first, so every error in the second field must be reported under index 1,
    // as in "fields[1]".
    const auto withSecond = [&](const char* second) {
        return QByteArray(R"({"fields":[)") + good + "," + second + "]}";
    };
    // The path is empty when the failure is at the top level. A null fields member counts as a
    // missing key. An id of the wrong JSON type is a type mismatch, while a string that is not a
    // bare UUID, including one in braces or with a trailing line feed, is corrupted data. A kind
    // name that differs only in letter case is a mismatch at dataType.
    struct Case {
        const char* what;
        QByteArray json;
        Kind kind;
        QString path;
    } cases[] = {
        {"not JSON", "{\"fields\":[", Kind::DataCorrupted, ""},
        {"top level array", "[]", Kind::TypeMismatch, ""},
        {"no fields", "{}", Kind::KeyNotFound, ""},
        {"fields null", R"({"fields":null})", Kind::KeyNotFound, ""},
        {"fields not an array", R"({"fields":{}})", Kind::TypeMismatch, "fields"},
        {"field not an object", withSecond("\"id\""), Kind::TypeMismatch, "fields[1]"},
        {"field without id", withSecond(R"({"name":"n","dataType":{"uuid":{}}})"), Kind::KeyNotFound, "fields[1]"},
        {"field without name", withSecond(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","dataType":{"uuid":{}}})"),
         Kind::KeyNotFound, "fields[1]"},
        {"field without kind", withSecond(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"n"})"),
         Kind::KeyNotFound, "fields[1]"},
        {"id not a UUID", withSecond(R"({"id":"field-1","name":"n","dataType":{"uuid":{}}})"), Kind::DataCorrupted,
         "fields[1].id"},
        {"id in braces",
         withSecond(R"({"id":"{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}","name":"n","dataType":{"uuid":{}}})"),
         Kind::DataCorrupted, "fields[1].id"},
        {"id with a final line feed",
         withSecond(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427\n","name":"n","dataType":{"uuid":{}}})"),
         Kind::DataCorrupted, "fields[1].id"},
        {"id a number", withSecond(R"({"id":1,"name":"n","dataType":{"uuid":{}}})"), Kind::TypeMismatch,
         "fields[1].id"},
        {"name a number",
         withSecond(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":3,"dataType":{"uuid":{}}})"),
         Kind::TypeMismatch, "fields[1].name"},
        {"unknown kind",
         withSecond(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"n","dataType":{"UUID":{}}})"),
         Kind::TypeMismatch, "fields[1].dataType"},
        {"kind as text", withSecond(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"n","dataType":"uuid"})"),
         Kind::TypeMismatch, "fields[1].dataType"},
    };
    for (const Case& c : cases) {
        const auto failure = decodeFailure([&] { DocumentSchema::fromJsonBytes(c.json); });
        // The assertion stops this case before failure is dereferenced when no error was captured.
        ASSERT_TRUE(failure.has_value()) << c.what;
        EXPECT_EQ(failure->kind(), c.kind) << c.what;
        // codingPathText joins the path into text such as "fields[1].id".
        EXPECT_EQ(kv::codingPathText(failure->codingPath()), c.path) << c.what;
        EXPECT_FALSE(failure->description().isEmpty()) << c.what;
    }
}

} // namespace
