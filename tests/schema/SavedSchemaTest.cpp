// SPDX-License-Identifier: MIT
#include "schema/SavedSchema.h"

#include "SchemaTestSupport.h"

#include "platform/Localization.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using kv::DocumentSchema;
using kv::DummyDocumentFormat;
using kv::FieldDataType;
using kv::FieldSchema;
using kv::SavedSchema;
using namespace kv::test;

namespace {

// Each format is checked against one table row: its raw text, its localization key, the JSON
// string it encodes to and decodes from, and whether it uses a schema. The raw texts are upper
// case and matched exactly, so any other spelling is refused.
TEST(DummyDocumentFormat, RawValuesAreExactAndCaseSensitive) {
    struct Case {
        DummyDocumentFormat format;
        const char* raw;
        const char* key;
    } cases[] = {
        {DummyDocumentFormat::txt, "TXT", "dummy_document_format_txt"},
        {DummyDocumentFormat::csv, "CSV", "dummy_document_format_csv"},
        {DummyDocumentFormat::json, "JSON", "dummy_document_format_json"},
        {DummyDocumentFormat::docx, "DOCX", "dummy_document_format_docx"},
        {DummyDocumentFormat::pdf, "PDF", "dummy_document_format_pdf"},
    };
    // The table must hold every format in the order of kv::allDummyDocumentFormats, so a format
    // added there fails here until it gets a row.
    ASSERT_EQ(std::size(cases), kv::allDummyDocumentFormats.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(kv::allDummyDocumentFormats[i], c.format);
        EXPECT_EQ(kv::rawValue(c.format), QLatin1String(c.raw));
        EXPECT_EQ(kv::dummyDocumentFormatFromRawValue(QLatin1String(c.raw)), c.format);
        EXPECT_STREQ(kv::displayNameKey(c.format), c.key);
        EXPECT_EQ(kv::displayName(c.format), kv::L(c.key));
        // A format encodes to a bare JSON string, so for csv the compact text is "CSV" with its
        // quotes included.
        EXPECT_EQ(compact(kv::encodeDummyDocumentFormat(c.format)), QStringLiteral("\"%1\"").arg(QLatin1String(c.raw)));
        EXPECT_EQ(kv::decodeDummyDocumentFormat(QJsonValue(QLatin1String(c.raw))), c.format);
        // Only csv and json report that they use a schema; txt, docx and pdf must report false.
        EXPECT_EQ(kv::usesSchema(c.format),
                  c.format == DummyDocumentFormat::csv || c.format == DummyDocumentFormat::json);
    }
    // Lower case, mixed case, a trailing space, the empty string and an unknown name each give an
    // empty optional from the raw-value lookup and a SchemaCodingError from the JSON decode.
    for (const char* bad : {"json", "Json", "JSON ", "", "XLSX"}) {
        EXPECT_FALSE(kv::dummyDocumentFormatFromRawValue(QLatin1String(bad)).has_value()) << bad;
        EXPECT_TRUE(decodeFailure([&] { kv::decodeDummyDocumentFormat(QJsonValue(QLatin1String(bad))); })) << bad;
    }
    // A JSON number is refused even though it is a well-formed JSON value.
    EXPECT_TRUE(decodeFailure([] { kv::decodeDummyDocumentFormat(QJsonValue(1)); }));
}

// A csv entry named Customers with a fresh random id and the default CSV schema. The default date
// is a whole second in UTC, so it survives an encode and decode unchanged.
SavedSchema sample(QDateTime date = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC)) {
    return SavedSchema(QUuid::createUuid(), QStringLiteral("Customers"), DocumentSchema::defaultCSVSchema(),
                       DummyDocumentFormat::csv, date);
}

// The five members are written in their order: id, name, schema, format, creation date.
TEST(SavedSchema, EncodesTheFiveKeysInOrderWithAnUpperCaseIdAndAUtcDate) {
    // A fixed id lets the expected text be written out in full: it goes in as lower case and must
    // come out as upper case.
    const QUuid id = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    // The date is 12:30:05 at UTC+2, so the encoder must convert it to 10:30:05Z instead of
    // writing the offset.
    const SavedSchema saved(id, QStringLiteral("People"), DocumentSchema{}, DummyDocumentFormat::json,
                            QDateTime(QDate(2024, 5, 1), QTime(12, 30, 5), Qt::OffsetFromUTC, 2 * 3600));
    // The comparison is on compact text, so key order counts here, which a QJsonObject comparison
    // would not check.
    EXPECT_EQ(compact(saved.toJson()),
              QStringLiteral(R"({"id":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","name":"People",)"
                             R"("schema":{"fields":[]},"format":"JSON","createdDate":"2024-05-01T10:30:05Z"})"));
}

TEST(SavedSchema, RoundTripIsExactForWholeSecondsAndDropsOnlyTheFraction) {
    const SavedSchema whole = sample();
    // reread passes the written text through the same JSON reader used for stored text, so the
    // round trip covers the text itself and not only the in-memory value.
    EXPECT_EQ(SavedSchema::fromJson(reread(whole.toJson())), whole);

    // This date is 750 milliseconds past the second, while the written date holds whole seconds
    // only.
    const SavedSchema fractional = sample(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 750), Qt::UTC));
    const SavedSchema read = SavedSchema::fromJson(reread(fractional.toJson()));
    // The fraction is lost, so the entries are unequal. Only the date differs, every other member
    // matches, and the read date is exactly 750 ms earlier.
    EXPECT_NE(read, fractional);
    EXPECT_EQ(read.id, fractional.id);
    EXPECT_EQ(read.name, fractional.name);
    EXPECT_EQ(read.schema, fractional.schema);
    EXPECT_EQ(read.format, fractional.format);
    EXPECT_EQ(fractional.createdDate.toMSecsSinceEpoch() - read.createdDate.toMSecsSinceEpoch(), 750);
}

// Each copy differs from base in one member only. Swapping two fields changes nothing but their
// order, so schema equality must depend on field order.
TEST(SavedSchema, EqualityComparesEveryField) {
    const SavedSchema base = sample();
    SavedSchema reordered = base;
    // This relies on the default CSV schema having at least two fields.
    std::swap(reordered.schema.fields[0], reordered.schema.fields[1]);
    SavedSchema renamed = base;
    renamed.name = QStringLiteral("Other");
    SavedSchema otherId = base;
    otherId.id = QUuid::createUuid();
    SavedSchema otherFormat = base;
    otherFormat.format = DummyDocumentFormat::json;
    SavedSchema later = base;
    // One millisecond is enough to make the entries unequal, so equality compares dates to the
    // millisecond even though encoding keeps whole seconds.
    later.createdDate = base.createdDate.addMSecs(1);
    for (const SavedSchema* different : {&reordered, &renamed, &otherId, &otherFormat, &later})
        EXPECT_NE(*different, base);
    // A plain copy compares equal, so each unequal case above comes from its one changed member.
    EXPECT_EQ(SavedSchema(base), base);
}

// A stored entry with a lower-case id, a whole-second UTC date and an extra "comment" key that
// decoding has to ignore.
QJsonObject storedObject() {
    return json(R"({"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","name":"People","schema":{"fields":[]},)"
                R"("format":"CSV","createdDate":"2024-05-01T10:00:00Z","comment":"kept elsewhere"})")
        .toObject();
}

TEST(SavedSchema, DecodesLowerCaseIdsOffsetDatesAndIgnoresExtraKeys) {
    QJsonObject object = storedObject();
    SavedSchema saved = SavedSchema::fromJson(object);
    EXPECT_EQ(saved.id, QUuid::fromString(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427")));
    EXPECT_EQ(saved.format, DummyDocumentFormat::csv);
    EXPECT_EQ(saved.createdDate, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC));

    // The same instant written with a +02:00 offset decodes to an equal UTC time: 12:00+02:00
    // becomes 10:00Z.
    object.insert(QStringLiteral("createdDate"), QStringLiteral("2024-05-01T12:00:00+02:00"));
    saved = SavedSchema::fromJson(object);
    EXPECT_EQ(saved.createdDate, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC));
}

// Each case removes or replaces one member of an otherwise valid entry, and every case must throw.
// For dates, a number, a fraction of a second, a missing zone, a missing time, an impossible day,
// a space in place of the T and a trailing newline are all refused.
TEST(SavedSchema, MissingOrMalformedMembersFailTheEntry) {
    struct Case {
        const char* key;
        QJsonValue value; // undefined: the key is removed
    } cases[] = {
        {"id", QJsonValue::Undefined},
        {"id", QStringLiteral("People")},
        {"id", QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427\n")},
        {"name", QJsonValue::Undefined},
        {"name", QJsonValue(QJsonValue::Null)},
        {"name", 5},
        {"schema", QJsonValue::Undefined},
        {"schema", QJsonObject()},
        {"schema", QStringLiteral("{\"fields\":[]}")},
        {"format", QJsonValue::Undefined},
        {"format", QStringLiteral("csv")},
        {"format", QStringLiteral("XLSX")},
        {"createdDate", QJsonValue::Undefined},
        {"createdDate", 736000000},
        {"createdDate", QStringLiteral("2024-05-01T10:00:00.500Z")},
        {"createdDate", QStringLiteral("2024-05-01T10:00:00")},
        {"createdDate", QStringLiteral("2024-05-01")},
        {"createdDate", QStringLiteral("2024-02-30T10:00:00Z")},
        {"createdDate", QStringLiteral("2024-05-01 10:00:00Z")},
        {"createdDate", QStringLiteral("yesterday")},
        {"createdDate", QStringLiteral("2024-05-01T10:00:00Z\n")},
    };
    for (const Case& c : cases) {
        QJsonObject object = storedObject();
        if (c.value.isUndefined())
            object.remove(QLatin1String(c.key));
        else
            object.insert(QLatin1String(c.key), c.value);
        // The second argument is a coding path prefix. The thrown error must keep "[3]" as the
        // first element of its path, so the failure names the entry it came from.
        const auto failure = decodeFailure([&] { SavedSchema::fromJson(object, {QStringLiteral("[3]")}); });
        // ASSERT stops at the first case that decodes without error and prints its key and the
        // object that was accepted.
        ASSERT_TRUE(failure.has_value()) << c.key << " " << compact(object).toStdString();
        EXPECT_EQ(failure->codingPath().first(), QStringLiteral("[3]"));
    }
}

// The three dates are an invalid QDateTime, year 10000 and year -5. Encoding must throw for each
// of them instead of writing text that could not be read back.
TEST(SavedSchema, ADateThatCouldNotBeReadBackIsNotWritten) {
    for (const QDateTime& date : {QDateTime(), QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
                                  QDateTime(QDate(-5, 1, 1), QTime(0, 0), Qt::UTC)}) {
        SavedSchema saved = sample();
        saved.createdDate = date;
        EXPECT_TRUE(decodeFailure([&] { saved.toJson(); })) << date.toString(Qt::ISODate).toStdString();
    }
    // The last second of year 9999 still encodes and reads back, so it marks the top of the
    // accepted range.
    EXPECT_EQ(SavedSchema::fromJson(reread(sample(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC)).toJson()))
                  .createdDate.date()
                  .year(),
              9999);
}

// create has to supply a non-null id and the current time, and the result has to round-trip
// exactly.
TEST(SavedSchema, ANewSavedSchemaEqualsItselfReadBack) {
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const SavedSchema created =
        SavedSchema::create(QStringLiteral("New"), DocumentSchema::defaultSchema(), DummyDocumentFormat::json);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(created.id.isNull());
    // Made between the two readings of the clock, to the whole second.
    EXPECT_GE(created.createdDate, before.addMSecs(-before.time().msec()));
    EXPECT_LE(created.createdDate, after);
    // Because the created date has no fraction, the entry reads back equal to itself.
    EXPECT_EQ(SavedSchema::fromJson(reread(created.toJson())), created);
}

} // namespace
