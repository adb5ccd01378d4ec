// SPDX-License-Identifier: MIT
#include "schema/SchemaLibrary.h"

#include "SchemaTestSupport.h"

#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/UuidText.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::DocumentSchema;
using kv::DummyDocumentFormat;
using kv::FieldDataType;
using kv::MemoryPreferences;
using kv::SavedSchema;
using kv::SchemaLibrary;
using namespace kv::test;

namespace {

// Fixed UTC times on one day, given by hour and minute, so the tests can set ties and orderings
// directly.
QDateTime at(int hour, int minute = 0) { return QDateTime(QDate(2024, 5, 1), QTime(hour, minute), Qt::UTC); }

// An entry with a random id whose schema is the default schema for the given format.
SavedSchema saved(const char* name, DummyDocumentFormat format, QDateTime date) {
    return SavedSchema(QUuid::createUuid(), QLatin1String(name), DocumentSchema::defaultSchema(format), format,
                       std::move(date));
}

// The entry names in list order, which makes orderings easy to compare and print.
QStringList names(const QList<SavedSchema>& list) {
    QStringList result;
    for (const SavedSchema& entry : list)
        result << entry.name;
    return result;
}

// The raw bytes under the library key, or empty bytes when nothing is stored, so that two
// snapshots can show whether a call changed the store.
QByteArray storedLibrary(const MemoryPreferences& store) {
    return store.bytesValue(SchemaLibrary::libraryKey).value_or(QByteArray());
}

// schemasFor keeps one format and sorts newest first with a stable sort. "eleven a" and "eleven b"
// share 11:00, so they keep the order they were added in, and "ten" at 10:00 comes last.
TEST(SchemaLibrary, ListsOneFormatNewestFirstKeepingStoredOrderForEqualDates) {
    MemoryPreferences store;
    SchemaLibrary library(store);
    library.addSchema(saved("ten", DummyDocumentFormat::csv, at(10)));
    library.addSchema(saved("eleven a", DummyDocumentFormat::csv, at(11)));
    library.addSchema(saved("json", DummyDocumentFormat::json, at(12)));
    library.addSchema(saved("eleven b", DummyDocumentFormat::csv, at(11)));

    const QStringList expected{"eleven a", "eleven b", "ten"};
    EXPECT_EQ(names(library.schemasFor(DummyDocumentFormat::csv)), expected);
    EXPECT_EQ(names(library.schemasFor(DummyDocumentFormat::json)), QStringList{"json"});
    // A format with no entries gives an empty list, not an error.
    EXPECT_TRUE(library.schemasFor(DummyDocumentFormat::pdf).isEmpty());
    // The list itself stays in the order of adding, and so does the store.
    EXPECT_EQ(names(library.schemas()), (QStringList{"ten", "eleven a", "json", "eleven b"}));

    // Equal dates keep their order after a reload too.
    SchemaLibrary reloaded(store);
    // A library reloaded from the same store holds an equal list in the order of adding, so the
    // stable sort gives the same csv order as before.
    EXPECT_EQ(reloaded.schemas(), library.schemas());
    EXPECT_EQ(names(reloaded.schemasFor(DummyDocumentFormat::csv)), expected);
}

// selectedSchemaId reads one key per format. It accepts a text UUID without braces in either case,
// and returns it only while the library holds an entry with that id and that format; otherwise it
// returns nothing.
TEST(SchemaLibrary, SelectionNamesOnlyAnExistingEntryOfTheSameFormat) {
    MemoryPreferences store;
    SchemaLibrary library(store);
    const SavedSchema csv = saved("csv", DummyDocumentFormat::csv, at(10));
    const SavedSchema gone = saved("gone", DummyDocumentFormat::json, at(10));
    library.addSchema(csv);

    // The key is a fixed prefix followed by the format's raw value.
    const QString csvKey = QStringLiteral("dummy_selected_schema_id_CSV");
    const QString jsonKey = QStringLiteral("dummy_selected_schema_id_JSON");
    EXPECT_EQ(SchemaLibrary::selectionKey(DummyDocumentFormat::csv), csvKey);

    struct Case {
        const char* what;
        QString key;
        QVariant stored; // invalid: nothing stored
        DummyDocumentFormat format;
        std::optional<QUuid> expected;
    } cases[] = {
        {"nothing stored", csvKey, {}, DummyDocumentFormat::csv, std::nullopt},
        {"upper case", csvKey, csv.id.toString(QUuid::WithoutBraces).toUpper(), DummyDocumentFormat::csv, csv.id},
        {"lower case", csvKey, csv.id.toString(QUuid::WithoutBraces).toLower(), DummyDocumentFormat::csv, csv.id},
        {"braces", csvKey, csv.id.toString(), DummyDocumentFormat::csv, std::nullopt},
        {"not a UUID", csvKey, QStringLiteral("People"), DummyDocumentFormat::csv, std::nullopt},
        {"not a text", csvKey, 42, DummyDocumentFormat::csv, std::nullopt},
        {"another format's entry", jsonKey, csv.id.toString(QUuid::WithoutBraces), DummyDocumentFormat::json,
         std::nullopt},
        {"deleted entry", jsonKey, gone.id.toString(QUuid::WithoutBraces), DummyDocumentFormat::json, std::nullopt},
    };
    // Each case starts from a cleared key, so a value left by the previous case cannot leak into
    // this one.
    for (const Case& c : cases) {
        store.remove(c.key);
        // setRaw stores the value as given, so a number can be tested alongside text.
        if (c.stored.isValid())
            store.setRaw(c.key, c.stored);
        EXPECT_EQ(library.selectedSchemaId(c.format), c.expected) << c.what;
        // A stale selection is left where it is.
        EXPECT_EQ(store.contains(c.key), c.stored.isValid()) << c.what;
    }

    // Once the entry is deleted, a well-formed selection of its id is refused, because the check
    // looks up the current list.
    library.deleteSchema(csv.id);
    store.setString(csvKey, csv.id.toString(QUuid::WithoutBraces));
    EXPECT_FALSE(library.selectedSchemaId(DummyDocumentFormat::csv).has_value());
}

// Each format's selection has its own key. Clearing one with nullopt removes only that key and
// leaves the other four in place.
TEST(SchemaLibrary, SettingASelectionTouchesOnlyItsFormatsKey) {
    MemoryPreferences store;
    SchemaLibrary library(store);
    const QUuid id = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    for (const DummyDocumentFormat format : kv::allDummyDocumentFormats)
        library.setSelectedSchemaId(id, format);
    // The id was parsed from lower-case text, but the selection is stored in upper case without
    // braces.
    EXPECT_EQ(store.stringValue(QStringLiteral("dummy_selected_schema_id_PDF")),
              QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));

    library.setSelectedSchemaId(std::nullopt, DummyDocumentFormat::pdf);
    EXPECT_FALSE(store.contains(QStringLiteral("dummy_selected_schema_id_PDF")));
    for (const char* raw : {"TXT", "CSV", "JSON", "DOCX"})
        EXPECT_TRUE(store.contains(QStringLiteral("dummy_selected_schema_id_") + QLatin1String(raw))) << raw;
    EXPECT_FALSE(store.contains(SchemaLibrary::libraryKey)); // selections are not part of the list
}

// defaultNamedSchema returns an entry with the localized default name, the given format and an
// equal schema, and creates and saves one when none exists. For an empty schema it returns nothing
// and writes nothing.
TEST(SchemaLibrary, DefaultNamedSchemaIsFoundByNameFormatAndExactFields) {
    MemoryPreferences store;
    SchemaLibrary library(store);
    const DocumentSchema schema = DocumentSchema::defaultCSVSchema();

    EXPECT_FALSE(library.defaultNamedSchema(DocumentSchema{}, DummyDocumentFormat::csv).has_value());
    EXPECT_FALSE(store.contains(SchemaLibrary::libraryKey));

    const std::optional<SavedSchema> first = library.defaultNamedSchema(schema, DummyDocumentFormat::csv);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->name, kv::L("schema_default_name"));
    EXPECT_EQ(first->schema, schema);
    EXPECT_EQ(library.schemas().size(), 1);
    EXPECT_EQ(SchemaLibrary(store).schemas().size(), 1); // written through

    const QByteArray storedAfterFirst = storedLibrary(store);
    // A second call with the same schema returns the first entry and leaves the stored bytes
    // exactly as they were, so a lookup hit does not save.
    const std::optional<SavedSchema> again = library.defaultNamedSchema(schema, DummyDocumentFormat::csv);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->id, first->id);
    EXPECT_EQ(library.schemas().size(), 1);
    EXPECT_EQ(storedLibrary(store), storedAfterFirst);

    // Another format, recreated fields, or a renamed field each make an entry of their own.
    const auto otherFormat = library.defaultNamedSchema(schema, DummyDocumentFormat::json);
    DocumentSchema recreated = DocumentSchema::defaultCSVSchema();
    // A second call to defaultCSVSchema gives a schema that compares unequal to the first, so this
    // lookup misses.
    const auto otherIds = library.defaultNamedSchema(recreated, DummyDocumentFormat::csv);
    DocumentSchema renamedField = schema;
    renamedField.fields[0].name = QStringLiteral("Row");
    const auto otherName = library.defaultNamedSchema(renamedField, DummyDocumentFormat::csv);
    for (const auto* made : {&otherFormat, &otherIds, &otherName}) {
        ASSERT_TRUE(made->has_value());
        EXPECT_NE((*made)->id, first->id);
    }
    // Three misses each added one entry to the first: 1 + 3 = 4.
    EXPECT_EQ(library.schemas().size(), 4);
    // Once it has been made, the recreated schema is found again through its exact fields.
    EXPECT_EQ(library.defaultNamedSchema(recreated, DummyDocumentFormat::csv)->id, otherIds->id);
}

// The lookup also matches on the name. Once the default entry is renamed "Customers", the same
// schema and format no longer match, and a new default-named entry is appended after it.
TEST(SchemaLibrary, RenamingTheDefaultEntryMakesTheNextCallCreateAnother) {
    MemoryPreferences store;
    SchemaLibrary library(store);
    const DocumentSchema schema = DocumentSchema::defaultSchema();
    SavedSchema entry = *library.defaultNamedSchema(schema, DummyDocumentFormat::json);
    entry.name = QStringLiteral("Customers");
    library.updateSchema(entry);

    const std::optional<SavedSchema> fresh = library.defaultNamedSchema(schema, DummyDocumentFormat::json);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_NE(fresh->id, entry.id);
    EXPECT_EQ(names(library.schemas()), (QStringList{"Customers", kv::L("schema_default_name")}));
}

// updateSchema replaces the first entry whose id matches, keeps its position and saves the whole
// list. With no match it changes nothing and does not save.
TEST(SchemaLibrary, UpdateReplacesTheFirstEntryInPlaceOrDoesNothing) {
    MemoryPreferences store;
    SchemaLibrary library(store);
    const SavedSchema a = saved("a", DummyDocumentFormat::csv, at(10));
    const SavedSchema b = saved("b", DummyDocumentFormat::csv, at(11));
    // schemas() gives a writable list, so this assignment changes memory only. b appears twice to
    // show that only its first copy is replaced.
    library.schemas() = {a, b, b}; // a caller's own edit, not yet saved
    EXPECT_FALSE(store.contains(SchemaLibrary::libraryKey));

    library.updateSchema(saved("stranger", DummyDocumentFormat::csv, at(9)));
    EXPECT_FALSE(store.contains(SchemaLibrary::libraryKey)); // no match, no save

    SavedSchema changed = b;
    changed.name = QStringLiteral("b2");
    changed.schema.fields.removeLast();
    // The save writes the whole in-memory list, including the second b that was never saved on its
    // own.
    library.updateSchema(changed);
    EXPECT_EQ(names(library.schemas()), (QStringList{"a", "b2", "b"}));
    EXPECT_EQ(SchemaLibrary(store).schemas(), library.schemas());

    library.deleteSchema(b.id); // every entry with that id
    EXPECT_EQ(names(library.schemas()), QStringList{"a"});
    EXPECT_EQ(names(SchemaLibrary(store).schemas()), QStringList{"a"});
    // idEquals compares ids only: a matches its own id and not b's.
    EXPECT_TRUE(SchemaLibrary::idEquals(a, a.id));
    EXPECT_FALSE(SchemaLibrary::idEquals(a, b.id));
}

// A real settings file in a temporary folder. The name mixes non-ASCII letters, quotes and the
// characters ';', '=' and '#' to check that the stored text comes back intact after a sync and a
// reopen.
TEST(SchemaLibrary, StoresACompactArrayThatSurvivesTheSettingsFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Kestrovane.conf"));
    SavedSchema entry = saved("Kunden \u00e4\u00f6 \"q\" ; = #", DummyDocumentFormat::json, at(10, 30));
    {
        kv::SettingsPreferences settings(file);
        SchemaLibrary library(settings);
        library.addSchema(entry);
        library.addSchema(saved("second", DummyDocumentFormat::csv, at(11)));
        const QByteArray bytes = settings.bytesValue(SchemaLibrary::libraryKey).value_or(QByteArray());
        // The stored value is a compact JSON array that begins with the first entry's id as
        // uuidText writes it, and it has no line breaks.
        EXPECT_TRUE(bytes.startsWith(R"([{"id":")" + kv::uuidText(entry.id).toUtf8() + R"(","name":)"))
            << bytes.left(60).toStdString();
        EXPECT_FALSE(bytes.contains('\n'));
        // sync writes to the file before the settings object is destroyed at the end of the block.
        settings.sync();
    }
    kv::SettingsPreferences reopened(file);
    SchemaLibrary library(reopened);
    ASSERT_EQ(library.schemas().size(), 2);
    EXPECT_EQ(library.schemas().first(), entry);
    // A clean load from the file reports no problems.
    EXPECT_TRUE(library.loadProblems().isEmpty());
}

// A stored library of one sound entry.
QByteArray storedOne() {
    // Saves one entry through a library into a scratch store and returns the bytes that save
    // produced.
    MemoryPreferences store;
    SchemaLibrary(store).addSchema(saved("one", DummyDocumentFormat::csv, at(10)));
    return storedLibrary(store);
}

// Each stored entry lists its members in their order, and so does every field of its schema.
TEST(SchemaLibrary, StoresEveryMemberInItsOrder) {
    // The anchored pattern fixes the whole text. Ids are 36 upper-case hex and dash characters.
    // Each field is id, name and dataType, and dataType is an object with one key holding an empty
    // object. Format and date follow in that order.
    const QString stored = QString::fromUtf8(storedOne());
    const QString field = QStringLiteral(R"(\{"id":"[0-9A-F-]{36}","name":"[^"]*","dataType":\{"\w+":\{\}\}\})");
    const QRegularExpression entry(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\[\{"id":"[0-9A-F-]{36}","name":"one","schema":\{"fields":\[%1(,%1)*\]\},)"
                       R"("format":"CSV","createdDate":"2024-05-01T10:00:00Z"\}\])")
            .arg(field)));
    EXPECT_TRUE(entry.match(stored).hasMatch()) << stored.toStdString();
}

// A stored library of three entries, the middle one damaged by each case.
QByteArray libraryWithDamagedMiddle(const std::function<void(QJsonObject&)>& damage) {
    // Each entry is encoded and reread into a QJsonObject so the damage can edit it, and the array
    // is written compact, as the library stores it.
    QJsonArray array;
    for (const char* name : {"first", "middle", "last"}) {
        QJsonObject object = reread(saved(name, DummyDocumentFormat::csv, at(10)).toJson()).toObject();
        if (QLatin1String(name) == QLatin1String("middle"))
            damage(object);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The damaged entry at index 1 is dropped while the others load. Exactly one problem naming "[1]"
// is recorded, a line starting "Failed to load schema library: " is printed, and the unchanged
// stored bytes are copied under the backup key.
TEST(SchemaLibrary, ADamagedEntryIsSkippedReportedAndBackedUpWhileTheRestLoads) {
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> damage;
    } cases[] = {
        {"unknown format", [](QJsonObject& o) { o.insert(QStringLiteral("format"), QStringLiteral("XLSX")); }},
        {"no date", [](QJsonObject& o) { o.remove(QStringLiteral("createdDate")); }},
        {"date not ISO", [](QJsonObject& o) { o.insert(QStringLiteral("createdDate"), QStringLiteral("May 1")); }},
        {"unknown kind",
         [](QJsonObject& o) {
             // Replaces the third field's data type with a case name the decoder does not know;
             // this needs at least three fields in the default CSV schema.
             QJsonObject schema = o.value(QStringLiteral("schema")).toObject();
             QJsonArray fields = schema.value(QStringLiteral("fields")).toArray();
             QJsonObject field = fields.at(2).toObject();
             field.insert(QStringLiteral("dataType"), json(R"({"vehicleVin":{}})"));
             fields.replace(2, field);
             schema.insert(QStringLiteral("fields"), fields);
             o.insert(QStringLiteral("schema"), schema);
         }},
    };
    for (const Case& c : cases) {
        MemoryPreferences store;
        const QByteArray stored = libraryWithDamagedMiddle(c.damage);
        store.setBytes(SchemaLibrary::libraryKey, stored);

        // Stdout is captured so the printed message can be checked.
        testing::internal::CaptureStdout();
        SchemaLibrary library(store);
        const std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ(names(library.schemas()), (QStringList{"first", "last"})) << c.what;
        ASSERT_EQ(library.loadProblems().size(), 1) << c.what;
        EXPECT_TRUE(library.loadProblems().first().contains(QStringLiteral("[1]"))) << c.what;
        EXPECT_EQ(printed.rfind("Failed to load schema library: ", 0), 0u) << c.what << ": " << printed;
        EXPECT_EQ(store.bytesValue(SchemaLibrary::backupKey), stored) << c.what;

        // Loading never rewrites the library; the next save does, and the backup still holds the damaged entry.
        EXPECT_EQ(storedLibrary(store), stored) << c.what;
        // The save writes the two good entries plus the new one, so the damaged entry leaves the
        // library. The backup is not overwritten by that save.
        library.addSchema(saved("new", DummyDocumentFormat::json, at(12)));
        EXPECT_EQ(names(SchemaLibrary(store).schemas()), (QStringList{"first", "last", "new"})) << c.what;
        EXPECT_EQ(store.bytesValue(SchemaLibrary::backupKey), stored) << c.what;
    }
}

// Truncated JSON, an object in place of an array, empty bytes and invalid UTF-8 each fail as a
// whole. Nothing loads, one problem is recorded, and the stored bytes are backed up.
TEST(SchemaLibrary, AnUnreadableLibraryLoadsEmptyAndIsBackedUp) {
    for (const QByteArray& stored :
         {QByteArray("[{\"id\":"), QByteArray("{}"), QByteArray(""), QByteArray("\xff\xfe")}) {
        MemoryPreferences store;
        store.setBytes(SchemaLibrary::libraryKey, stored);
        testing::internal::CaptureStdout();
        SchemaLibrary library(store);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(library.schemas().isEmpty());
        EXPECT_EQ(library.loadProblems().size(), 1) << stored.toStdString();
        EXPECT_NE(printed.find("Failed to load schema library: "), std::string::npos);
        EXPECT_EQ(store.bytesValue(SchemaLibrary::backupKey), stored);
    }
}

// With no stored value, the library loads empty with no problem recorded and no backup written.
TEST(SchemaLibrary, NoStoredLibraryLoadsEmptyQuietlyAndOneOfAnotherTypeIsReported) {
    MemoryPreferences empty;
    SchemaLibrary emptyLibrary(empty);
    EXPECT_TRUE(emptyLibrary.schemas().isEmpty());
    EXPECT_TRUE(emptyLibrary.loadProblems().isEmpty());
    EXPECT_FALSE(empty.contains(SchemaLibrary::backupKey));

    const QString text = QString::fromUtf8(storedOne());
    struct Case {
        QVariant stored;
        std::optional<QByteArray> backup;
    } cases[] = {{12, std::nullopt}, {text, text.toUtf8()}};
    for (const Case& c : cases) {
        MemoryPreferences store;
        store.setRaw(SchemaLibrary::libraryKey, c.stored);
        testing::internal::CaptureStdout();
        SchemaLibrary library(store);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(library.schemas().isEmpty());
        EXPECT_EQ(library.loadProblems().size(), 1);
        EXPECT_EQ(store.bytesValue(SchemaLibrary::backupKey), c.backup);
    }

    // A library that loads without problems writes no backup key.
    MemoryPreferences clean;
    SchemaLibrary(clean).addSchema(saved("a", DummyDocumentFormat::csv, at(10)));
    SchemaLibrary cleanLoad(clean);
    EXPECT_EQ(cleanLoad.schemas().size(), 1);
    EXPECT_FALSE(clean.contains(SchemaLibrary::backupKey));
}

// A save whose encoding fails is abandoned. The error is printed, the stored bytes stay as they
// were, and the in-memory list still holds the added entry.
TEST(SchemaLibrary, AListThatCannotBeEncodedLeavesTheStoreAsItWas) {
    MemoryPreferences store;
    SchemaLibrary library(store);
    library.addSchema(saved("good", DummyDocumentFormat::csv, at(10)));
    const QByteArray before = storedLibrary(store);

    SavedSchema undated = saved("undated", DummyDocumentFormat::csv, at(11));
    // An invalid date makes encoding throw, as the SavedSchema tests show, and this fails the save
    // of the whole list.
    undated.createdDate = QDateTime();
    testing::internal::CaptureStdout();
    library.addSchema(undated);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed.rfind("Failed to save schema library: ", 0), 0u) << printed;
    EXPECT_EQ(storedLibrary(store), before);
    EXPECT_EQ(library.schemas().size(), 2); // the in-memory list keeps the change
}

} // namespace
