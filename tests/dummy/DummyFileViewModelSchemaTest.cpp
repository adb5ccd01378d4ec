// SPDX-License-Identifier: MIT
#include "dummy/DummyFileViewModelTestSupport.h"

#include "platform/Localization.h"

#include <gtest/gtest.h>

using kv::DocumentSchema;
using kv::DummyDocumentFormat;
using kv::DummyFileViewModel;
using kv::FieldDataType;
using kv::FieldSchema;
using kv::SavedSchema;

namespace {

DocumentSchema threeFields() {
    return DocumentSchema{{FieldSchema("a", FieldDataType::uuid), FieldSchema("b", FieldDataType::boolean),
                           FieldSchema("c", FieldDataType::companyName)}};
}

std::optional<DocumentSchema> storedSchema(const kv::Preferences& preferences) {
    const std::optional<QByteArray> bytes = preferences.bytesValue(DummyFileViewModel::documentSchemaKey);
    if (!bytes)
        return std::nullopt;
    return DocumentSchema::fromJsonBytes(*bytes);
}

// What a model comes up with, by the stored format, the stored working schema and the library's selection.
TEST(DummyFileViewModelSchemas, StartUp) {
    struct Case {
        const char* name;
        const char* format;
        std::optional<QByteArray> storedSchema;
        bool selectSavedCsv;
        qsizetype fields;
        bool selected;
        bool schemaKeyKept;
    };
    const QByteArray three = threeFields().toJsonBytes();
    const QByteArray empty = DocumentSchema{}.toJsonBytes();
    const Case cases[] = {
        {"fresh CSV: the default CSV fields", "CSV", std::nullopt, false, 11, false, true},
        {"fresh JSON: the general default", "JSON", std::nullopt, false, 13, false, true},
        {"fresh TXT: no schema", "TXT", std::nullopt, false, 0, false, false},
        {"three stored fields are filed under the default name", "CSV", three, false, 3, true, false},
        {"a stored empty schema stays empty", "CSV", empty, false, 0, false, true},
        {"an unreadable stored schema: the default", "CSV", QByteArray("{oops"), false, 11, false, true},
        {"an unreadable stored schema with TXT changes nothing", "TXT", QByteArray("{oops"), false, 0, false, true},
        // The stored working schema holds edits not yet written into the selected saved schema.
        {"the stored working schema beside a selected saved one", "CSV", three, true, 3, true, true},
        {"the library's CSV selection without a stored working schema", "CSV", std::nullopt, true, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::test::ModelWorld world;
        world.preferences.setString(DummyFileViewModel::fileTypeKey, "dummy_type_document");
        world.preferences.setString(DummyFileViewModel::documentFormatKey, c.format);
        if (c.storedSchema)
            world.preferences.setBytes(DummyFileViewModel::documentSchemaKey, *c.storedSchema);
        std::optional<SavedSchema> saved;
        if (c.selectSavedCsv) {
            saved = SavedSchema::create("Mine", DocumentSchema{{FieldSchema("x", FieldDataType::uuid),
                                                                FieldSchema("y", FieldDataType::loremWord)}},
                                        DummyDocumentFormat::csv);
            world.sharedLibrary()->addSchema(*saved);
            world.sharedLibrary()->setSelectedSchemaId(saved->id, DummyDocumentFormat::csv);
        }
        auto model = world.makeModel();
        EXPECT_EQ(model->documentSchema().fields.size(), c.fields);
        EXPECT_EQ(model->selectedSchemaId().has_value(), c.selected);
        EXPECT_EQ(world.preferences.contains(DummyFileViewModel::documentSchemaKey), c.schemaKeyKept);
        if (saved) {
            EXPECT_EQ(model->selectedSchemaId(), saved->id);
        }
        if (c.selected && !saved) {
            EXPECT_EQ(model->selectedSchemaName(), kv::L("schema_default_name"));
            EXPECT_EQ(world.sharedLibrary()->selectedSchemaId(DummyDocumentFormat::csv), model->selectedSchemaId());
        }
    }
}

// The working schema and the selection always belong to the format shown: a format comes back with what it
// held, or with its selected saved schema, or with its default; never with the other format's.
TEST(DummyFileViewModelSchemas, SwitchingTheFormat) {
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    // JSON with nothing selected and no fields: the general default, stored, nothing selected.
    model->setDocumentFormat(DummyDocumentFormat::json);
    EXPECT_EQ(model->documentSchema().fields.size(), 13);
    EXPECT_EQ(storedSchema(world.preferences), model->documentSchema());
    EXPECT_FALSE(model->selectedSchemaId());

    // A JSON saved schema selected; CSV has no selection of its own, so it starts from its default, and
    // the JSON schema is neither selected nor named there.
    model->saveSchemaAs("Json one");
    const QUuid jsonId = *model->selectedSchemaId();
    const SavedSchema jsonSaved = world.library->schemas().first();
    model->setDocumentFormat(DummyDocumentFormat::csv);
    EXPECT_EQ(model->documentSchema().fields.size(), 11);
    EXPECT_FALSE(model->selectedSchemaId());
    EXPECT_EQ(model->selectedSchemaName(), kv::L("schema_default_name"));
    EXPECT_EQ(storedSchema(world.preferences), model->documentSchema());
    // Nothing done in CSV reaches the JSON schema, even when asked for by its id.
    const DocumentSchema three = threeFields();
    model->setDocumentSchema(three);
    model->updateSelectedSchema();
    model->renameSchema(jsonId, "Renamed from CSV");
    model->deleteSchema(jsonId);
    ASSERT_EQ(world.library->schemas().size(), 1);
    EXPECT_EQ(world.library->schemas().first(), jsonSaved);

    // Back in JSON, its saved schema is selected again; back in CSV, the unsaved CSV columns are there.
    model->setDocumentFormat(DummyDocumentFormat::json);
    EXPECT_EQ(model->selectedSchemaId(), jsonId);
    EXPECT_EQ(model->documentSchema(), jsonSaved.schema);
    EXPECT_EQ(storedSchema(world.preferences), jsonSaved.schema);
    model->setDocumentFormat(DummyDocumentFormat::csv);
    EXPECT_EQ(model->documentSchema(), three);
    EXPECT_FALSE(model->selectedSchemaId());

    // A CSV selection made meanwhile (another window, say) wins over what CSV held; it becomes the stored
    // working schema, as the stored schema always belongs to the current format.
    const SavedSchema csv = SavedSchema::create("Csv one", DocumentSchema{{FieldSchema("z", FieldDataType::uuid)}},
                                                DummyDocumentFormat::csv);
    model->setDocumentFormat(DummyDocumentFormat::json);
    world.library->addSchema(csv);
    world.library->setSelectedSchemaId(csv.id, DummyDocumentFormat::csv);
    model->setDocumentFormat(DummyDocumentFormat::csv);
    EXPECT_EQ(model->documentSchema(), csv.schema);
    EXPECT_EQ(model->selectedSchemaId(), csv.id);
    EXPECT_EQ(storedSchema(world.preferences), csv.schema);

    // PDF is stored and leaves the schema alone; coming back to CSV finds it as it was.
    model->setDocumentFormat(DummyDocumentFormat::pdf);
    EXPECT_EQ(world.preferences.stringValue(DummyFileViewModel::documentFormatKey), "PDF");
    EXPECT_EQ(model->documentSchema(), csv.schema);
    model->setDocumentFormat(DummyDocumentFormat::csv);
    EXPECT_EQ(model->documentSchema(), csv.schema);
    EXPECT_EQ(model->selectedSchemaId(), csv.id);
}

// A model that starts in a format without schemas does not know whose working schema it restored: the first
// schema format keeps those columns (as typed, nothing selected) unless it has a saved schema selected.
TEST(DummyFileViewModelSchemas, AWorkingSchemaRestoredUnderTxtIsKeptUnselected) {
    kv::test::ModelWorld world;
    world.preferences.setString(DummyFileViewModel::documentFormatKey, "TXT");
    const DocumentSchema three = threeFields();
    world.preferences.setBytes(DummyFileViewModel::documentSchemaKey, three.toJsonBytes());
    const SavedSchema json = SavedSchema::create("J", threeFields(), DummyDocumentFormat::json);
    world.sharedLibrary()->addSchema(json);
    world.sharedLibrary()->setSelectedSchemaId(json.id, DummyDocumentFormat::json);
    auto model = world.makeModel();
    model->setDocumentFormat(DummyDocumentFormat::csv);
    EXPECT_EQ(model->documentSchema(), three);
    EXPECT_FALSE(model->selectedSchemaId());
    model->setDocumentFormat(DummyDocumentFormat::json);
    EXPECT_EQ(model->selectedSchemaId(), json.id);
}

TEST(DummyFileViewModelSchemas, SavingLoadingRenamingAndDeleting) {
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    model->saveSchemaAs("On TXT"); // TXT has no schemas
    EXPECT_TRUE(world.sharedLibrary()->schemas().isEmpty());

    model->setDocumentFormat(DummyDocumentFormat::csv);
    model->saveSchemaAs("");
    EXPECT_TRUE(world.library->schemas().isEmpty());
    model->saveSchemaAs("Same");
    model->saveSchemaAs("Same");
    ASSERT_EQ(world.library->schemas().size(), 2);
    EXPECT_EQ(model->savedSchemas().size(), 2);
    const QUuid second = world.library->schemas()[1].id;
    EXPECT_EQ(model->selectedSchemaId(), second);

    // Loading does not store the working schema; the next edit does.
    const DocumentSchema edited = threeFields();
    model->setDocumentSchema(edited);
    model->loadSchema(world.library->schemas()[0].id);
    EXPECT_EQ(model->documentSchema().fields.size(), 11);
    EXPECT_EQ(storedSchema(world.preferences), edited);
    model->setDocumentSchema(model->documentSchema());
    EXPECT_EQ(storedSchema(world.preferences)->fields.size(), 11);

    // A JSON schema is not loaded while the format is CSV.
    const SavedSchema json = SavedSchema::create("J", threeFields(), DummyDocumentFormat::json);
    world.library->addSchema(json);
    model->loadSchema(json.id);
    EXPECT_NE(model->selectedSchemaId(), json.id);

    model->renameSchema(second, "");
    EXPECT_EQ(world.library->schemas()[1].name, "Same");
    const SavedSchema beforeRename = world.library->schemas()[1];
    model->renameSchema(second, "Renamed");
    SavedSchema expected = beforeRename;
    expected.name = "Renamed";
    EXPECT_EQ(world.library->schemas()[1], expected);

    // Deleting the selected schema clears both selections and installs the CSV default, stored.
    const QUuid first = world.library->schemas()[0].id;
    model->loadSchema(first);
    model->deleteSchema(first);
    EXPECT_FALSE(model->selectedSchemaId());
    EXPECT_FALSE(world.library->selectedSchemaId(DummyDocumentFormat::csv));
    EXPECT_EQ(model->documentSchema().fields.size(), 11);
    EXPECT_EQ(storedSchema(world.preferences), model->documentSchema());
}

// Choosing the default entry leaves no selection anywhere, so neither a refresh nor Done can bring the
// earlier saved schema back and write the default fields into it.
TEST(DummyFileViewModelSchemas, TheDefaultEntryClearsTheLibrarySelectionToo) {
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    model->setDocumentFormat(DummyDocumentFormat::csv);
    model->setDocumentSchema(threeFields());
    model->saveSchemaAs("Three");
    const SavedSchema saved = world.library->schemas().first();

    model->selectDefaultSchema();
    EXPECT_EQ(model->documentSchema().fields.size(), 11);
    EXPECT_FALSE(world.library->selectedSchemaId(DummyDocumentFormat::csv));
    model->refreshSavedSchemas();
    EXPECT_FALSE(model->selectedSchemaId());
    model->updateSelectedSchema();
    EXPECT_EQ(world.library->schemas().first(), saved);
    EXPECT_EQ(model->selectedSchemaName(), kv::L("schema_default_name"));
}

} // namespace
