// SPDX-License-Identifier: MIT
#include "DummyTestSupport.h"

#include "platform/Quitting.h"
#include "support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

using Case = DummyFileError::Case;

// A plain reader of quoted CSV: fields separated by commas, records by line feeds, quotes doubled inside.
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    // Inside quotes, commas and line feeds stay in the cell and a doubled quote is one literal
    // quote. For example, the quoted text x,""y"" followed by a line feed gives one row whose
    // single cell is x,"y".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // The bounds check comes first, so a quote that is the last character closes the
            // quoting instead of reading past the end.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == u',') {
            // std::exchange moves the finished cell into the row and leaves an empty cell for the
            // next field.
            row << std::exchange(cell, QString());
        } else if (c == u'\n') {
            row << std::exchange(cell, QString());
            rows << std::exchange(row, QStringList());
        } else {
            cell += c;
        }
    }
    // Text left over means the last record had no line feed, and its cells are not added to the
    // returned rows.
    EXPECT_TRUE(cell.isEmpty() && row.isEmpty()) << "the last record must end in a line feed";
    return rows;
}

// Each test gets a fresh temporary folder and a generator built on the fixture faker. The helpers
// set either a row count with a schema or a target size, never both.
class TextDocumentsTest : public ::testing::Test {
protected:
    // Without a name, every file is called out, so a test that writes several files passes
    // distinct names.
    DummyFileResult generate(const DummyDocumentSettings& settings, const QString& name = QStringLiteral("out")) {
        return generator.generateDocument(settings, fileIn(dir.path(), name));
    }
    static DummyDocumentSettings rows(DummyDocumentFormat format, qint64 count, DocumentSchema schema) {
        DummyDocumentSettings settings;
        settings.format = format;
        settings.rowCount = count;
        settings.schema = std::move(schema);
        return settings;
    }
    static DummyDocumentSettings sized(DummyDocumentFormat format, qint64 size) {
        DummyDocumentSettings settings;
        settings.format = format;
        settings.targetSize = size;
        return settings;
    }

    // The folder is declared before the generator, so the generator is destroyed first.
    QTemporaryDir dir;
    DummyDocumentGenerator generator{fixtureFaker()};
};

// The expected bytes put a line feed at every index that leaves 1023 after dividing by 1024, with
// 'A' everywhere else. A target of 1 gives one A, 1025 gives one full line plus one A, and 16 MiB
// + 1 cuts the text after many whole lines.
TEST_F(TextDocumentsTest, TxtHoldsExactlyTheTargetOfRepeatedLinesCutAtTheEnd) {
    for (const qint64 size : {qint64(1), qint64(1024), qint64(1025), qint64(16 * 1024 * 1024 + 1)}) {
        SCOPED_TRACE(size);
        const DummyFileResult result = generate(sized(DummyDocumentFormat::txt, size), QStringLiteral("%1.txt").arg(size));
        EXPECT_EQ(result.size, size);
        const QByteArray bytes = readFile(result.path);
        ASSERT_EQ(bytes.size(), size);
        // Mismatches are counted rather than checked byte by byte, so a wrong 16 MiB file fails
        // with one message instead of millions.
        qint64 wrong = 0;
        for (qint64 i = 0; i < size; ++i)
            wrong += bytes[i] != ((i % 1024 == 1023) ? '\n' : 'A');
        EXPECT_EQ(wrong, 0);
    }
}

// Each refused setting must throw InvalidFileSize. They cover sizes of zero, below zero or above
// maxDummyDocumentSize, row counts of zero or above maxDummyRowCount, a schema with no fields, and
// no schema at all. The empty folder at the end shows none of them left a file behind.
TEST_F(TextDocumentsTest, RefusedSettingsFailBeforeAnythingTouchesTheDisk) {
    const DocumentSchema schema = DocumentSchema::defaultSchema();
    DummyDocumentSettings noSchema = rows(DummyDocumentFormat::csv, 10, schema);
    // Resetting the optional gives a valid csv row count with no schema at all, which differs from
    // the empty schema further down.
    noSchema.schema.reset();
    const QList<DummyDocumentSettings> refused{
        sized(DummyDocumentFormat::txt, 0),
        sized(DummyDocumentFormat::txt, maxDummyDocumentSize + 1),
        sized(DummyDocumentFormat::docx, -5),
        sized(DummyDocumentFormat::pdf, maxDummyDocumentSize + 1),
        DummyDocumentSettings{DummyDocumentFormat::txt, std::nullopt, 100, schema},
        rows(DummyDocumentFormat::csv, 0, schema),
        rows(DummyDocumentFormat::json, maxDummyRowCount + 1, schema),
        rows(DummyDocumentFormat::csv, 10, DocumentSchema{}),
        noSchema,
    };
    for (const DummyDocumentSettings& settings : refused) {
        try {
            generate(settings);
            // This line runs only when generate returned, meaning the setting was accepted.
            ADD_FAILURE() << "accepted " << rawValue(settings.format).toStdString();
        } catch (const DummyFileError& error) {
            EXPECT_EQ(error.kind(), Case::InvalidFileSize);
        }
    }
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

TEST_F(TextDocumentsTest, AJsonRowIsAnObjectOnALineOfItsOwn) {
    const DocumentSchema schema{{FieldSchema(QStringLiteral("id"), FieldDataType::integerAutoIncrement)}};
    // With one row there is no comma. With three, every row but the last ends in a comma. Neither
    // the closing bracket nor the file gets a final line feed.
    EXPECT_EQ(readFile(generate(rows(DummyDocumentFormat::json, 1, schema)).path), QByteArray("[\n{\"id\":1}\n]"));
    EXPECT_EQ(readFile(generate(rows(DummyDocumentFormat::json, 3, schema), QStringLiteral("three")).path),
              QByteArray("[\n{\"id\":1},\n{\"id\":2},\n{\"id\":3}\n]"));
}

// Header names and first names hold commas, quotes, line feeds, carriage returns and tabs, so
// every case that needs quoting appears. The 200 and 1000 row runs fall on either side of the 1000
// row threshold for cached values tested further down.
TEST_F(TextDocumentsTest, CsvCellsAndHeadersReadBackWhateverCharactersTheyHold) {
    const DocumentSchema schema{{
        FieldSchema(QStringLiteral("id"), FieldDataType::integerAutoIncrement),
        FieldSchema(QStringLiteral("name, first"), FieldDataType::nameFirstName),
        FieldSchema(QStringLiteral("say \"x\""), FieldDataType::nameFirstName),
        FieldSchema(QStringLiteral("text"), FieldDataType::loremParagraphs),
    }};
    // These are the names the fixture faker draws from, and either name column may hold any of
    // them.
    const QStringList firstNames{QStringLiteral("Ann, Jr"), QStringLiteral("Bo \"B\""), QStringLiteral("Cy\nDe"),
                                 QStringLiteral("Di\rEl"), QStringLiteral("Fa\tGo"), QStringLiteral("plain")};
    for (const qint64 count : {qint64(200), qint64(1000)}) {
        SCOPED_TRACE(count);
        const QByteArray bytes = readFile(generate(rows(DummyDocumentFormat::csv, count, schema),
                                                   QStringLiteral("%1.csv").arg(count)).path);
        // With no byte order mark in front, the first header reads back exactly as id.
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> table = parseCsv(QString::fromUtf8(bytes));
        // One header record plus one per row. A line feed in a name that was not quoted would
        // split a record and change this count.
        ASSERT_EQ(table.size(), count + 1);
        EXPECT_EQ(table[0], (QStringList{QStringLiteral("id"), QStringLiteral("name, first"),
                                         QStringLiteral("say \"x\""), QStringLiteral("text")}));
        for (qint64 row = 1; row <= count; ++row) {
            ASSERT_EQ(table[row].size(), 4) << row;
            // integerAutoIncrement numbers the rows from 1 in order.
            EXPECT_EQ(table[row][0], QString::number(row));
            EXPECT_TRUE(firstNames.contains(table[row][1])) << table[row][1].toStdString();
            EXPECT_TRUE(firstNames.contains(table[row][2])) << table[row][2].toStdString();
            // Three paragraphs with a blank line between them.
            EXPECT_EQ(table[row][3].count(QStringLiteral("\n\n")), 2);
        }
    }
}

// A name that ends in half a surrogate pair (a schema file may hold one) stays in its own cell, as Qt writes it
// in UTF-8; the next name keeps its quotes and the header its number of columns.
TEST_F(TextDocumentsTest, HalfASurrogatePairStaysInItsOwnCsvCell) {
    // A lone high surrogate has no UTF-8 form. The expectation takes whatever Qt's own toUtf8 and
    // fromUtf8 round trip gives and requires only that it be two characters: the a and one
    // character in place of the surrogate.
    const QString broken = QStringLiteral("a") + QChar(0xD83D);
    const DocumentSchema schema{{
        FieldSchema(broken, FieldDataType::integerAutoIncrement),
        FieldSchema(QStringLiteral("x,y"), FieldDataType::integerAutoIncrement),
        FieldSchema(broken, FieldDataType::integerAutoIncrement),
        FieldSchema(QStringLiteral("b"), FieldDataType::integerAutoIncrement),
    }};
    const QList<QStringList> table =
        parseCsv(QString::fromUtf8(readFile(generate(rows(DummyDocumentFormat::csv, 1, schema)).path)));
    ASSERT_EQ(table.size(), 2);
    const QString replaced = QString::fromUtf8(broken.toUtf8());
    ASSERT_EQ(replaced.size(), 2);
    // The x,y column sits between the two broken names and reads back whole, so the broken text
    // did not swallow the separator or quote that follows it.
    EXPECT_EQ(table[0], (QStringList{replaced, QStringLiteral("x,y"), replaced, QStringLiteral("b")}));
}

// The first key holds a quote and a backslash, which must be escaped for QJsonDocument to parse
// the file. The two fields named same give two members per object, 100 across 50 rows. They are
// counted in the raw bytes because a parsed object keeps only one member per name.
TEST_F(TextDocumentsTest, JsonKeysAreEscapedAndRepeatedNamesStayTwoMembers) {
    const DocumentSchema schema{{
        FieldSchema(QStringLiteral("say \"x\"\\"), FieldDataType::nameFirstName),
        FieldSchema(QStringLiteral("same"), FieldDataType::integerAutoIncrement),
        FieldSchema(QStringLiteral("same"), FieldDataType::boolean),
    }};
    const QByteArray bytes = readFile(generate(rows(DummyDocumentFormat::json, 50, schema)).path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_EQ(document.array().size(), 50);
    EXPECT_TRUE(document.array()[0].toObject().contains(QStringLiteral("say \"x\"\\")));
    EXPECT_EQ(bytes.count("\"same\":"), 100);
    EXPECT_FALSE(bytes.contains("\": ")); // no space after a key
}

// The JSON form the writer must give a value, as read back by a JSON reader. A single-precision number is
// written as its own shortest text, which a reader takes as the double of that text.
QJsonValue readBack(const DummyJsonValue& value) {
    // std::visit picks the call operator for the type the value holds, and a coordinate becomes an
    // object with latitude and longitude members.
    struct Form {
        QJsonValue operator()(const QString& text) const { return text; }
        QJsonValue operator()(qint64 number) const { return number; }
        QJsonValue operator()(double number) const { return number; }
        // For example, 0.1f is written as 0.1, so the reader sees the double 0.1 and not the
        // float's exact value, which is slightly above it.
        QJsonValue operator()(float number) const { return documenttext::shortestFloat(number).toDouble(); }
        QJsonValue operator()(bool flag) const { return flag; }
        QJsonValue operator()(const DummyCoordinate& point) const {
            return QJsonObject{{QStringLiteral("latitude"), point.latitude},
                               {QStringLiteral("longitude"), point.longitude}};
        }
    };
    return std::visit(Form{}, value);
}

// The writers make fresh cells straight into the document. Every cell of every kind must still be what the
// value operations give for the same seed, through the fixture's commas, quotes, line breaks and controls.
// Identifiers, dates (the clock) and places (the C library's own random source) hang on more than the seed, so
// of those only the draws are kept in step.
TEST_F(TextDocumentsTest, FreshCellsAreWhatTheValueOperationsGiveForTheSameSeed) {
    // One field per data type, each named after its case, so every kind is written into one
    // document and each JSON member has a distinct name.
    DocumentSchema schema;
    for (const FieldDataType kind : allFieldDataTypes())
        schema.fields.append(FieldSchema(caseName(kind), kind));
    // The excluded kinds are uuid and the two ranges datetimeDate to datetimeIso8601 and
    // addressLatitude to addressCoordinate. This relies on the enum keeping each range's kinds
    // next to each other.
    const auto seedAlone = [](FieldDataType kind) {
        return kind != FieldDataType::uuid &&
               (kind < FieldDataType::datetimeDate || kind > FieldDataType::datetimeIso8601) &&
               (kind < FieldDataType::addressLatitude || kind > FieldDataType::addressCoordinate);
    };
    constexpr qint64 rowCount = 40;
    {
        // The writer and the values generator come from the same seed and are read in the same row
        // and field order, so both make their draws in the same sequence.
        DummyDocumentGenerator writer(fixtureFaker(3));
        DummyDocumentGenerator values(fixtureFaker(3));
        const QString path = writer.generateDocument(rows(DummyDocumentFormat::csv, rowCount, schema),
                                                     fileIn(dir.path(), QStringLiteral("every.csv"))).path;
        const QList<QStringList> table = parseCsv(QString::fromUtf8(readFile(path)));
        ASSERT_EQ(table.size(), rowCount + 1);
        for (qint64 row = 1; row <= rowCount; ++row) {
            ASSERT_EQ(table[row].size(), schema.fields.size()) << "row " << row;
            for (qsizetype i = 0; i < schema.fields.size(); ++i) {
                // The expected value is computed for every field, compared or not, so the values
                // generator draws exactly as often as the writer did.
                const QString expected = values.csvValue(schema.fields[i], row);
                if (seedAlone(schema.fields[i].dataType)) {
                    EXPECT_EQ(table[row][i], expected) << schema.fields[i].name.toStdString() << " row " << row;
                }
            }
        }
    }
    {
        DummyDocumentGenerator writer(fixtureFaker(3));
        DummyDocumentGenerator values(fixtureFaker(3));
        const QString path = writer.generateDocument(rows(DummyDocumentFormat::json, rowCount, schema),
                                                     fileIn(dir.path(), QStringLiteral("every.json"))).path;
        QJsonParseError error;
        const QJsonArray array = QJsonDocument::fromJson(readFile(path), &error).array();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        ASSERT_EQ(array.size(), rowCount);
        for (qint64 row = 1; row <= rowCount; ++row) {
            // The JSON array counts from 0 while row numbers start at 1.
            const QJsonObject object = array[row - 1].toObject();
            for (const FieldSchema& field : schema.fields) {
                const QJsonValue expected = readBack(values.jsonValue(field, row));
                if (seedAlone(field.dataType)) {
                    EXPECT_EQ(object.value(field.name), expected) << field.name.toStdString() << " row " << row;
                }
            }
        }
    }
}

// Counts the fresh values made for rows (row 0 marks the cache's own values).
class CountingGenerator : public DummyDocumentGenerator {
public:
    using DummyDocumentGenerator::DummyDocumentGenerator;
    // Each call is counted and then passed on unchanged, so the document is the one the base class
    // would write.
    void appendFakeValue(const FieldSchema& field, qint64 row, mimicore::TextBuffer& out) override {
        ++(row == 0 ? cacheValues : rowValues);
        DummyDocumentGenerator::appendFakeValue(field, row, out);
    }
    int cacheValues = 0;
    int rowValues = 0;
};

TEST_F(TextDocumentsTest, FromAThousandRowsValuesComeFromACacheThatIsEmptiedAfterwards) {
    const DocumentSchema schema{{
        FieldSchema(QStringLiteral("id"), FieldDataType::integerAutoIncrement),
        FieldSchema(QStringLiteral("first"), FieldDataType::nameFirstName),
        FieldSchema(QStringLiteral("again"), FieldDataType::nameFirstName),
        FieldSchema(QStringLiteral("key"), FieldDataType::uuid),
    }};
    struct Expected {
        qint64 rows;
        int cacheValues;
        int rowValues; // the row number and the identifier are always fresh
    };
    // With 999 rows, all four fields are made fresh in every row, 999 × 4. At 1000 rows the cache
    // takes 5000 values and only id and key stay fresh, 1000 × 2.
    for (const Expected& e : {Expected{999, 0, 999 * 4}, Expected{1000, 5000, 1000 * 2}}) {
        SCOPED_TRACE(e.rows);
        CountingGenerator counting(fixtureFaker());
        const QString path = counting.generateDocument(rows(DummyDocumentFormat::csv, e.rows, schema),
                                                       fileIn(dir.path(), QStringLiteral("%1.csv").arg(e.rows))).path;
        EXPECT_EQ(counting.cacheValues, e.cacheValues);
        EXPECT_EQ(counting.rowValues, e.rowValues);
        // The cache is empty once generateDocument returns, so cached values do not carry over to
        // a later document.
        EXPECT_TRUE(counting.valueCacheIsEmpty());
        // Identifiers stay one per row even when everything else repeats from the cache.
        const QList<QStringList> table = parseCsv(QString::fromUtf8(readFile(path)));
        QSet<QString> keys;
        for (qsizetype row = 1; row < table.size(); ++row)
            keys.insert(table[row][3]);
        // The set holds one entry per distinct key, so equal sizes mean no key repeats across
        // rows.
        EXPECT_EQ(keys.size(), e.rows);
    }
}

// The 2000 rows are above the cache threshold, but no field here is served from the cache, so no
// cache value is made.
TEST_F(TextDocumentsTest, ASchemaOfOnlyRowNumbersAndIdentifiersNeverFillsTheCache) {
    const DocumentSchema schema{{FieldSchema(QStringLiteral("id"), FieldDataType::integerAutoIncrement),
                                 FieldSchema(QStringLiteral("key"), FieldDataType::uuid)}};
    CountingGenerator counting(fixtureFaker());
    counting.generateDocument(rows(DummyDocumentFormat::json, 2000, schema), fileIn(dir.path(), QStringLiteral("a")));
    EXPECT_EQ(counting.cacheValues, 0);
}

// A quit while a large document fills its cache of values: the fill stops at its next value instead of
// making thousands more, nothing is written, and the document fails naming the user's file.
TEST_F(TextDocumentsTest, AQuitWhileTheCacheFillsStopsTheFillAtItsNextValue) {
    // The quit is raised from inside the tenth cache value, so the fill can only stop by checking
    // for a quit between values.
    struct QuitOnTenthCacheValue : DummyDocumentGenerator {
        using DummyDocumentGenerator::DummyDocumentGenerator;
        void appendFakeValue(const FieldSchema& field, qint64 row, mimicore::TextBuffer& out) override {
            if (row == 0 && ++cacheValues == 10) {
                QThreadPool idle;
                quitting::stopNow(idle, std::chrono::milliseconds(0));
            }
            DummyDocumentGenerator::appendFakeValue(field, row, out);
        }
        int cacheValues = 0;
    };
    // The destructor resets the quit state at the end of each loop pass, including when an
    // assertion returns early, so the next format and later tests start without a quit.
    struct Running {
        ~Running() { quitting::resetForTests(); }
    };
    const DocumentSchema schema{{FieldSchema(QStringLiteral("first"), FieldDataType::nameFirstName),
                                 FieldSchema(QStringLiteral("born"), FieldDataType::datetimeDate)}};
    for (const DummyDocumentFormat format : {DummyDocumentFormat::csv, DummyDocumentFormat::json}) {
        SCOPED_TRACE(rawValue(format).toStdString());
        const Running running;
        QuitOnTenthCacheValue generator(fixtureFaker());
        try {
            // Asking for 1000 rows reaches the threshold where the cache is filled.
            generator.generateDocument(rows(format, 1000, schema), fileIn(dir.path(), QStringLiteral("big")));
            ADD_FAILURE() << "the document was written after the quit";
        } catch (const DummyFileError& error) {
            EXPECT_EQ(error.kind(), Case::CannotWriteTextFile);
            // The reason must begin with the requested path, written with native separators.
            EXPECT_TRUE(error.reason().startsWith(QDir::toNativeSeparators(dir.filePath(QStringLiteral("big")))))
                << error.reason().toStdString();
        }
        // Exactly 10 means the fill stopped right after the value that raised the quit.
        EXPECT_EQ(generator.cacheValues, 10);
        EXPECT_TRUE(generator.valueCacheIsEmpty());
        EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
    }
}

// The subfolder missing is never created, so writing fails for all three formats. The csv and json
// cases use row counts that reach the cache, and the cache must still be empty after the failure.
TEST_F(TextDocumentsTest, AFolderThatCannotBeWrittenIsTheDocumentsWriteErrorAndEmptiesTheCache) {
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const DocumentSchema schema{{FieldSchema(QStringLiteral("first"), FieldDataType::nameFirstName)}};
    for (const DummyDocumentSettings& settings : {sized(DummyDocumentFormat::txt, 10),
                                                  rows(DummyDocumentFormat::csv, 1000, schema),
                                                  rows(DummyDocumentFormat::json, 5000, schema)}) {
        CountingGenerator counting(fixtureFaker());
        try {
            counting.generateDocument(settings, fileIn(missing, QStringLiteral("x")));
            ADD_FAILURE() << "wrote into a missing folder";
        } catch (const DummyFileError& error) {
            EXPECT_EQ(error.kind(), Case::CannotWriteTextFile);
        }
        EXPECT_TRUE(counting.valueCacheIsEmpty());
    }
    // Nothing appears in the test's folder either, not even the missing subfolder.
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

} // namespace
