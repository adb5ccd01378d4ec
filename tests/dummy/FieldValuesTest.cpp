// SPDX-License-Identifier: MIT
#include "DummyTestSupport.h"

#include "support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

using Kind = FieldDataType;

// The JSON shapes a field's values can take when written; `Point` is a latitude–longitude object.
enum class JsonType { Integer, Floating, Boolean, Point, Text };

// Maps each kind to the JSON type it must have; any kind not listed is expected to be text.
JsonType expectedType(Kind kind) {
    switch (kind) {
    case Kind::integerAutoIncrement:
    case Kind::datetimeTimestamp:
    case Kind::numberRandomInt:
        return JsonType::Integer;
    case Kind::addressLatitude:
    case Kind::addressLongitude:
    case Kind::numberRandomFloat:
    case Kind::numberRandomDouble:
    case Kind::numberRandomCGFloat:
    case Kind::commercePrice:
        return JsonType::Floating;
    case Kind::boolean: return JsonType::Boolean;
    case Kind::addressCoordinate: return JsonType::Point;
    default: return JsonType::Text;
    }
}

// Each member's JSON type as written: integers without a point, other numbers with one (or an exponent).
JsonType writtenType(const QJsonValue& value, const QByteArray& raw) {
    // The JSON type is checked first, then the raw text; for numbers, only the raw text can tell
    // an integer from a floating value.
    if (value.isBool())
        return JsonType::Boolean;
    if (value.isObject()) {
        // Only an object with exactly two members, both numbers named latitude and longitude,
        // counts as a point; any other object falls to `Text` and fails the match.
        const QJsonObject point = value.toObject();
        return point.size() == 2 && point.value(QStringLiteral("latitude")).isDouble() &&
                       point.value(QStringLiteral("longitude")).isDouble()
                   ? JsonType::Point
                   : JsonType::Text;
    }
    if (value.isDouble())
        return raw.contains('.') || raw.contains('e') ? JsonType::Floating : JsonType::Integer;
    return JsonType::Text;
}

// One field per kind from `allFieldDataTypes()`, each named by `caseName`, so every kind appears
// in every row.
DocumentSchema everyKind() {
    DocumentSchema schema;
    for (const Kind kind : allFieldDataTypes())
        schema.fields.append(FieldSchema(caseName(kind), kind));
    return schema;
}

TEST(FieldValuesTest, EveryKindKeepsItsJsonTypeBelowAndAboveTheCacheThreshold) {
    QTemporaryDir dir;
    DummyDocumentGenerator generator(fixtureFaker());
    const DocumentSchema schema = everyKind();
    for (const qint64 rows : {qint64(10), qint64(1000)}) {
        SCOPED_TRACE(rows);
        DummyDocumentSettings settings{DummyDocumentFormat::json, std::nullopt, rows, schema};
        const QByteArray bytes =
            readFile(generator.generateDocument(settings, fileIn(dir.path(), QString::number(rows))).path);
        const QJsonArray array = QJsonDocument::fromJson(bytes).array();
        ASSERT_EQ(array.size(), rows);
        // Each row stands on a line of its own, so the raw text of a member tells 12 from 12.0.
        const QList<QByteArray> lines = bytes.split('\n');
        // Every 97th row is checked: only row 0 for 10 rows, and rows 0, 97, …, 970 for 1000. `row
        // + 1` skips the first line, which opens the array.
        for (qsizetype row = 0; row < rows; row += 97) {
            const QString line = QString::fromUtf8(lines[row + 1]);
            for (const FieldSchema& field : schema.fields) {
                // The capture runs from the member's colon to the next comma or closing brace,
                // which is enough to see whether a number has a point.
                const QRegularExpression member(QStringLiteral("\"%1\":([^,}]*)").arg(field.name));
                const QByteArray raw = member.match(line).captured(1).toUtf8();
                EXPECT_EQ(writtenType(array[row].toObject().value(field.name), raw), expectedType(field.dataType))
                    << field.name.toStdString() << " " << raw.constData();
            }
        }
        // The auto-increment field counts from 1, so the last row carries the row count, e.g. 1000
        // for 1000 rows.
        EXPECT_EQ(array[rows - 1].toObject().value(QStringLiteral("integerAutoIncrement")).toInteger(), rows);
    }
}

TEST(FieldValuesTest, CachedTextsTurnBackIntoTheirKindsJsonType) {
    // Text that does not parse becomes the kind's zero value, as with "oops", "7.5x" and "bad".
    // "yes" is false, a coordinate parses from "lat,long", and a text kind keeps "12.0" as a
    // string.
    const QList<std::tuple<QString, Kind, DummyJsonValue>> cases{
        {QStringLiteral("12.5"), Kind::addressLatitude, 12.5},
        {QStringLiteral("oops"), Kind::numberRandomDouble, 0.0},
        {QStringLiteral("-7"), Kind::numberRandomInt, qint64(-7)},
        {QStringLiteral("1700000000"), Kind::datetimeTimestamp, qint64(1700000000)},
        {QStringLiteral("7.5x"), Kind::numberRandomInt, qint64(0)},
        {QStringLiteral("2.5"), Kind::numberRandomFloat, 2.5f},
        {QStringLiteral("true"), Kind::boolean, true},
        {QStringLiteral("yes"), Kind::boolean, false},
        {QStringLiteral("1.5,-2.25"), Kind::addressCoordinate, DummyCoordinate{1.5, -2.25}},
        {QStringLiteral("bad"), Kind::addressCoordinate, DummyCoordinate{0, 0}},
        {QStringLiteral("12.0"), Kind::addressCity, QStringLiteral("12.0")},
    };
    for (const auto& [text, kind, expected] : cases)
        EXPECT_EQ(DummyDocumentGenerator::typedCachedValue(text, kind), expected) << text.toStdString();
}

TEST(FieldValuesTest, ValuesOfTheGeneratorsOwnKindsHaveTheirForms) {
    const QDateTime started = QDateTime::currentDateTime();
    DummyDocumentGenerator generator(fixtureFaker());
    // `csv` draws one value of the given kind as CSV text, for row 1 unless told otherwise.
    const auto csv = [&](Kind kind, qint64 row = 1) { return generator.csvValue(FieldSchema(QStringLiteral("f"), kind), row); };
    const QList<std::pair<Kind, QString>> patterns{
        {Kind::uuid, QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")},
        {Kind::boolean, QStringLiteral("^(true|false)$")},
        {Kind::datetimeDate, QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")},
        {Kind::datetimeTime, QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$")},
        {Kind::datetimeDateTime, QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")},
        {Kind::datetimeIso8601, QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$")},
        {Kind::datetimeTimestamp, QStringLiteral("^\\d+$")},
        {Kind::addressCoordinate, QStringLiteral("^-?\\d+\\.\\d+(e-?\\d+)?,-?\\d+\\.\\d+(e-?\\d+)?$")},
        {Kind::loremWords, QStringLiteral("^\\S+( \\S+){4}$")},
        {Kind::numberRandomDouble, QStringLiteral("^\\d+(\\.\\d+)?(e-?\\d+)?$")},
    };
    for (const auto& [kind, pattern] : patterns) {
        const QString value = csv(kind);
        EXPECT_TRUE(QRegularExpression(pattern).match(value).hasMatch()) << caseName(kind).toStdString() << ": "
                                                                          << value.toStdString();
    }
    // The auto-increment value is the row number passed in.
    EXPECT_EQ(csv(Kind::integerAutoIncrement, 42), QStringLiteral("42"));
    // No card has expired: each expires at a month's end within the next five years.
    for (int i = 0; i < 200; ++i) {
        const QDate expiry = QDate::fromString(csv(Kind::businessCreditCardExpiryDate), QStringLiteral("yyyy-MM-dd"));
        ASSERT_TRUE(expiry.isValid());
        EXPECT_GT(expiry, QDate::currentDate());
        EXPECT_LE(expiry, QDate::currentDate().addMonths(61));
        EXPECT_EQ(expiry.day(), expiry.daysInMonth());
    }
    // Two successive draws must differ, so UUIDs are not repeated.
    EXPECT_NE(csv(Kind::uuid), csv(Kind::uuid));
    // Dates lie within the year before the moment they were drawn, however long the drawing took.
    for (int i = 0; i < 50; ++i) {
        // `started` was read before the generator was built, so the lower bound allows for time
        // spent drawing.
        const QDateTime date = generator.randomDate();
        EXPECT_LE(date, QDateTime::currentDateTime());
        EXPECT_GE(date, started.addYears(-1));
    }
}

TEST(FieldValuesTest, ParagraphsKeepTheLoremLineFeedInJsonBelowTheCacheAndABlankLineInCsv) {
    DummyDocumentGenerator generator(fixtureFaker());
    const FieldSchema field(QStringLiteral("p"), Kind::loremParagraphs);
    // In CSV, paragraphs are separated by blank lines, giving two "\n\n" here.
    EXPECT_EQ(generator.csvValue(field, 1).count(QStringLiteral("\n\n")), 2);
    const DummyJsonValue json = generator.jsonValue(field, 1);
    ASSERT_TRUE(std::holds_alternative<QString>(json));
    // Before the cache is warmed, JSON joins the same paragraphs with single line feeds.
    EXPECT_EQ(std::get<QString>(json).count(u'\n'), 2);
    EXPECT_FALSE(std::get<QString>(json).contains(QStringLiteral("\n\n")));

    // After warming for a JSON file, the value separates paragraphs with blank lines, as in CSV.
    generator.prewarmValueCache({field}, QStringLiteral("p.json"));
    EXPECT_EQ(std::get<QString>(generator.jsonValue(field, 1)).count(QStringLiteral("\n\n")), 2);
    // The cache is cleared so the generator ends the test without warmed values.
    generator.clearValueCache();
}

TEST(FieldValuesTest, ALocaleWithoutDataGivesEmptyValuesNotFailures) {
    mimicore::Faker::Options options;
    // The locale is registered with an empty `faker` section, so no list of cities or states
    // exists.
    options.provider.storeLocaleData("en", R"({"en": {"faker": {}}})");
    DummyDocumentGenerator generator(std::make_unique<mimicore::Faker>("en", std::move(options)));
    // Missing locale data yields an empty string for city and state instead of an exception.
    EXPECT_EQ(generator.csvValue(FieldSchema(QStringLiteral("c"), Kind::addressCity), 1), QString());
    EXPECT_EQ(generator.csvValue(FieldSchema(QStringLiteral("s"), Kind::addressState), 1), QString());
}

} // namespace
