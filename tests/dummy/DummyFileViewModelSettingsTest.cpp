// SPDX-License-Identifier: MIT
#include "dummy/DummyFileViewModelTestSupport.h"

#include "app/RecordingPreferences.h"
#include "platform/Localization.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::DummyDocumentFormat;
using kv::DummyFileType;
using kv::DummyFileViewModel;
using kv::DummyImageFormat;
using kv::FileItem;
using kv::FileSizeUnit;
using kv::ProcessingStatus;
using Model = kv::DummyFileViewModel;

namespace {

// A model made over an empty store reports its initial values and writes no key while it is being
// built.
TEST(DummyFileViewModelSettings, AFreshStoreGivesTheInitialValuesAndWritesNothing) {
    kv::test::RecordingPreferences preferences;
    auto library = std::make_shared<kv::SchemaLibrary>(preferences);
    // The writes recorded while the library was built are cleared, so the final check counts only
    // the writes made by the model's constructor.
    preferences.writes.clear();
    DummyFileViewModel model(preferences, library, std::make_shared<kv::test::GatedDummyWriter>());
    EXPECT_EQ(model.fileType(), DummyFileType::Image);
    EXPECT_EQ(model.imageWidth(), "800");
    EXPECT_EQ(model.imageHeight(), "600");
    EXPECT_EQ(model.imageFormat(), DummyImageFormat::Png);
    EXPECT_EQ(model.backgroundColor(), Model::defaultBackgroundColor());
    EXPECT_EQ(model.documentFormat(), DummyDocumentFormat::txt);
    EXPECT_EQ(model.fileSize(), "10");
    EXPECT_EQ(model.fileSizeUnit(), FileSizeUnit::Kb);
    EXPECT_EQ(model.numberOfRows(), "100");
    // TXT is the initial document format and has no schema, so the working schema starts with no
    // fields.
    EXPECT_TRUE(model.documentSchema().fields.isEmpty());
    EXPECT_EQ(model.numberOfFiles(), 1);
    EXPECT_FALSE(model.outputFolder());
    EXPECT_TRUE(model.files().isEmpty());
    EXPECT_FALSE(model.isGenerating());
    // The recorded writes are joined into the failure message, so a failing run names each key
    // that was written.
    EXPECT_TRUE(preferences.writes.isEmpty()) << preferences.writes.join(", ").toStdString();
}

// Every setting is stored under its key the moment it is written, and the next model starts with it.
TEST(DummyFileViewModelSettings, EverySettingIsStoredAtOnceAndRestored) {
    // Both models share this world and its preferences store, which is what lets the second model
    // start with what the first one wrote.
    kv::test::ModelWorld world;
    {
        // The first model lives only in this block, so the store is read after that model is gone.
        auto model = world.makeModel();
        model->setFileType(DummyFileType::Document);
        model->setImageWidth("1024");
        model->setImageHeight("768");
        model->setImageFormat(DummyImageFormat::Jpeg);
        // An alpha of 128 checks that the stored colour keeps its alpha channel, because the
        // restored QColor is compared in full further down.
        model->setBackgroundColor(QColor(10, 200, 30, 128));
        model->setDocumentFormat(DummyDocumentFormat::pdf);
        model->setFileSize("25");
        model->setFileSizeUnit(FileSizeUnit::Mb);
        model->setNumberOfRows("5000");
        model->setNumberOfFiles(25);
    }
    const kv::Preferences& stored = world.preferences;
    // Enumerations are stored as fixed strings ("dummy_type_document", "JPEG", "PDF", "MB"), typed
    // numbers as the text that was typed, and the number of files as an int.
    EXPECT_EQ(stored.stringValue(Model::fileTypeKey), "dummy_type_document");
    EXPECT_EQ(stored.stringValue(Model::imageWidthKey), "1024");
    EXPECT_EQ(stored.stringValue(Model::imageHeightKey), "768");
    EXPECT_EQ(stored.stringValue(Model::imageFormatKey), "JPEG");
    EXPECT_EQ(stored.stringValue(Model::documentFormatKey), "PDF");
    EXPECT_EQ(stored.stringValue(Model::fileSizeKey), "25");
    EXPECT_EQ(stored.stringValue(Model::fileSizeUnitKey), "MB");
    EXPECT_EQ(stored.stringValue(Model::numberOfRowsKey), "5000");
    EXPECT_EQ(stored.intValue(Model::numberOfFilesKey), 25);
    // The colour is stored as bytes. Only the key's presence is checked here; its value is checked
    // through the restored model below.
    EXPECT_TRUE(stored.bytesValue(Model::backgroundColorKey));

    auto again = world.makeModel();
    EXPECT_EQ(again->fileType(), DummyFileType::Document);
    EXPECT_EQ(again->imageWidth(), "1024");
    EXPECT_EQ(again->imageHeight(), "768");
    EXPECT_EQ(again->imageFormat(), DummyImageFormat::Jpeg);
    EXPECT_EQ(again->backgroundColor(), QColor(10, 200, 30, 128));
    EXPECT_EQ(again->documentFormat(), DummyDocumentFormat::pdf);
    EXPECT_EQ(again->fileSize(), "25");
    EXPECT_EQ(again->fileSizeUnit(), FileSizeUnit::Mb);
    EXPECT_EQ(again->numberOfRows(), "5000");
    EXPECT_EQ(again->numberOfFiles(), 25);
}

// What the store may hold that the model does not take, and what becomes of it.
TEST(DummyFileViewModelSettings, StoredValuesItDoesNotKnowLeaveTheDefaults) {
    kv::test::ModelWorld world;
    world.preferences.setString(Model::fileTypeKey, "dummy_type_text"); // an earlier version's documents
    world.preferences.setString(Model::imageFormatKey, "GIF");
    world.preferences.setString(Model::documentFormatKey, "csv"); // letter case counts
    world.preferences.setString(Model::fileSizeUnitKey, "GB");
    world.preferences.setBytes(Model::backgroundColorKey, "not a colour");
    world.preferences.setString(Model::imageWidthKey, "wide");
    // A stored count of 0 comes back as 1 at start-up, while setNumberOfFiles(0) later keeps 0 as
    // typed, so start-up and typing treat zero differently.
    world.preferences.setInt(Model::numberOfFilesKey, 0);
    auto model = world.makeModel();
    // The old text type is read as Document, and its key is rewritten under the current name.
    EXPECT_EQ(model->fileType(), DummyFileType::Document);
    EXPECT_EQ(world.preferences.stringValue(Model::fileTypeKey), "dummy_type_document");
    EXPECT_EQ(model->imageFormat(), DummyImageFormat::Png);
    // An unknown image format falls back to PNG in the model, but the stored "GIF" is left as it
    // is.
    EXPECT_EQ(world.preferences.stringValue(Model::imageFormatKey), "GIF");
    EXPECT_EQ(model->documentFormat(), DummyDocumentFormat::txt);
    EXPECT_EQ(model->fileSizeUnit(), FileSizeUnit::Kb);
    EXPECT_EQ(model->backgroundColor(), Model::defaultBackgroundColor());
    EXPECT_EQ(model->imageWidth(), "wide"); // kept as typed; Generate refuses it
    EXPECT_EQ(model->numberOfFiles(), 1);
}

// The number settings hold exactly what was typed, whatever it is; Generate decides what it takes, reading
// numbers as the person's locale writes them.
TEST(DummyFileViewModelSettings, TypedNumbersAreKeptAsTypedAndReadInTheLocale) {
    // The default locale is saved and set to US English so that grouping commas such as "1,000"
    // read as thousands. Only EXPECT checks come before the restore at the end, so the restore
    // always runs.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        // Each case pairs a setter with its getter through member pointers, so one loop checks
        // both the kept text and canGenerate.
        void (Model::*set)(const QString&);
        const QString& (Model::*get)() const;
        const char* typed;
        bool accepted;
    };
    // The cases mark the bounds as the model reads them. Width and height take 10,000 but not
    // 10,001. Rows take 1,000,000 but not 2,000,000. A size of 1,000 KB is taken but not 5,000. A
    // leading "+", grouping commas and surrounding spaces (tested on the size) are taken. Zero,
    // negatives, decimals, empty text and a twenty-digit number are not.
    const Case cases[] = {
        {&Model::setImageWidth, &Model::imageWidth, "0", false},
        {&Model::setImageWidth, &Model::imageWidth, "20000", false},
        {&Model::setImageWidth, &Model::imageWidth, "-5", false},
        {&Model::setImageWidth, &Model::imageWidth, "+9", true},
        {&Model::setImageWidth, &Model::imageWidth, "", false},
        {&Model::setImageWidth, &Model::imageWidth, "12.5", false},
        {&Model::setImageWidth, &Model::imageWidth, "99999999999999999999", false},
        {&Model::setImageWidth, &Model::imageWidth, "1,000", true},
        {&Model::setImageWidth, &Model::imageWidth, "10,000", true},
        {&Model::setImageHeight, &Model::imageHeight, "10001", false},
        {&Model::setNumberOfRows, &Model::numberOfRows, "2000000", false},
        {&Model::setNumberOfRows, &Model::numberOfRows, "1,000,000", true},
        {&Model::setNumberOfRows, &Model::numberOfRows, "0", false},
        {&Model::setFileSize, &Model::fileSize, "5000", false},
        {&Model::setFileSize, &Model::fileSize, "1,000", true},
        {&Model::setFileSize, &Model::fileSize, "0", false},
        {&Model::setFileSize, &Model::fileSize, " 10 ", true},
    };
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A file type and format are chosen so that the case's field is among those Generate
        // checks: an image for width and height, CSV for rows, TXT for the size.
        const bool rows = c.set == &Model::setNumberOfRows;
        const bool size = c.set == &Model::setFileSize;
        model->setFileType(rows || size ? DummyFileType::Document : DummyFileType::Image);
        model->setDocumentFormat(rows ? DummyDocumentFormat::csv : DummyDocumentFormat::txt);
        // All four typed fields are reset to valid values before each case, so only the case's own
        // field can make canGenerate false.
        model->setImageWidth("800");
        model->setImageHeight("600");
        model->setNumberOfRows("100");
        model->setFileSize("10");
        ((*model).*c.set)(QString::fromLatin1(c.typed));
        // The getter returns exactly the typed text, so "1,000" and " 10 " come back unchanged;
        // reading the number happens only when canGenerate checks it.
        EXPECT_EQ(((*model).*c.get)(), QString::fromLatin1(c.typed));
        EXPECT_EQ(model->canGenerate(), c.accepted);
    }
    // The model is left valid by the last case, so only the count decides here. 0, -3, 10,000 and
    // 12,000 are each kept as set and refused; a count of 10,000 is refused although a width of
    // 10,000 is taken.
    for (const std::int64_t count : {std::int64_t(0), std::int64_t(-3), std::int64_t(10000), std::int64_t(12000)}) {
        model->setNumberOfFiles(count);
        EXPECT_EQ(model->numberOfFiles(), count);
        EXPECT_FALSE(model->canGenerate()) << count;
    }
    // The saved locale is restored so later tests read numbers as before.
    QLocale::setDefault(before);
}

// settingsProblems names each field that blocks Generate, with a message. Which fields are checked
// depends on the file type and document format.
TEST(DummyFileViewModelSettings, SettingsThatKeepGenerateFromRunningAreNamed) {
    using Field = kv::DummySettingsProblem::Field;
    struct Case {
        DummyFileType type;
        DummyDocumentFormat format;
        const char* width;
        const char* rows;
        const char* size;
        kv::FileSizeUnit unit;
        QList<Field> fields;
        QString firstMessage;
    };
    // Short names for the two units the cases use.
    const kv::FileSizeUnit kb = kv::FileSizeUnit::Kb;
    const kv::FileSizeUnit mb = kv::FileSizeUnit::Mb;
    // The size hint takes the unit's name as its argument, so the same key gives a KB text here
    // and an MB text in the last case.
    const QString sizeKb = kv::L("dummy_invalid_size_hint").arg("KB");
    // An image ignores rows and size ("x" passes), and "8 00" is a bad width. CSV ignores width
    // and size. JSON checks rows. TXT refuses 5000 KB. PDF ignores rows and takes 1 KB. DOCX
    // refuses 2 KB with its own hint naming 3 KB, takes 3 KB and 1 MB, and gives "ten" MB the
    // general size hint.
    const Case cases[] = {
        {DummyFileType::Image, DummyDocumentFormat::txt, "800", "x", "x", kb, {}, {}},
        {DummyFileType::Image, DummyDocumentFormat::txt, "", "100", "10", kb, {Field::Width},
         kv::L("dummy_invalid_width_hint")},
        {DummyFileType::Image, DummyDocumentFormat::txt, "8 00", "100", "10", kb, {Field::Width}, {}},
        {DummyFileType::Document, DummyDocumentFormat::csv, "", "100", "x", kb, {}, {}},
        {DummyFileType::Document, DummyDocumentFormat::json, "800", "", "10", kb, {Field::Rows},
         kv::L("dummy_invalid_rows_hint")},
        {DummyFileType::Document, DummyDocumentFormat::txt, "800", "100", "5000", kb, {Field::FileSize}, sizeKb},
        {DummyFileType::Document, DummyDocumentFormat::pdf, "800", "", "1", kb, {}, {}},
        // A DOCX package needs a few KB; one MB is plenty.
        {DummyFileType::Document, DummyDocumentFormat::docx, "800", "100", "2", kb, {Field::FileSize},
         kv::L("dummy_invalid_docx_size_hint").arg(3).arg("KB")},
        {DummyFileType::Document, DummyDocumentFormat::docx, "800", "100", "3", kb, {}, {}},
        {DummyFileType::Document, DummyDocumentFormat::docx, "800", "100", "1", mb, {}, {}},
        {DummyFileType::Document, DummyDocumentFormat::docx, "800", "100", "ten", mb, {Field::FileSize},
         kv::L("dummy_invalid_size_hint").arg("MB")},
    };
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    for (const Case& c : cases) {
        // The trace joins the three typed texts, so the first case shows as "800/x/x".
        SCOPED_TRACE(std::string(c.width) + "/" + c.rows + "/" + c.size);
        // The model is reused across cases, so each case sets every field it varies. The height is
        // never set here and keeps its initial "600".
        model->setFileType(c.type);
        model->setDocumentFormat(c.format);
        model->setImageWidth(c.width);
        model->setNumberOfRows(c.rows);
        model->setFileSize(c.size);
        model->setFileSizeUnit(c.unit);
        QList<Field> fields;
        for (const kv::DummySettingsProblem& problem : model->settingsProblems()) {
            fields << problem.field;
            // Every named problem carries a message.
            EXPECT_FALSE(problem.message.isEmpty());
        }
        EXPECT_EQ(fields, c.fields);
        // Generate is allowed exactly when no field is named.
        EXPECT_EQ(model->canGenerate(), c.fields.isEmpty());
        // An empty expected message skips the message check, as for the "8 00" width.
        if (!c.firstMessage.isEmpty()) {
            EXPECT_EQ(model->settingsProblems().first().message, c.firstMessage);
        }
    }
    // Both sides wrong, and the number of files: each is named.
    model->setFileType(DummyFileType::Image);
    model->setImageWidth("0");
    model->setImageHeight("20000");
    model->setNumberOfFiles(12000);
    QList<Field> fields;
    for (const kv::DummySettingsProblem& problem : model->settingsProblems())
        fields << problem.field;
    EXPECT_EQ(fields, QList<Field>({Field::Width, Field::Height, Field::NumberOfFiles}));
}

// A problem is named when Generate is refused, and only then; it goes when its field is put right.
TEST(DummyFileViewModelSettings, ARefusedGenerateNamesTheFieldsUntilTheyAreRight) {
    using Field = kv::DummySettingsProblem::Field;
    // shownProblems is not settingsProblems: it is filled only when Generate is refused, and then
    // loses each field as it is put right.
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    // Collects only the fields of the shown problems, in order, for comparison.
    const auto shownFields = [&model] {
        QList<Field> fields;
        for (const kv::DummySettingsProblem& problem : model->shownProblems())
            fields << problem.field;
        return fields;
    };
    model->setImageWidth("20000");
    model->setNumberOfFiles(0);
    EXPECT_TRUE(shownFields().isEmpty()); // typing alone names nothing
    QSignalSpy changed(model.get(), &Model::shownProblemsChanged);
    // With bad settings, generateFiles returns a future that is already finished, starts nothing,
    // adds no entry and announces the shown problems.
    EXPECT_TRUE(model->generateFiles().isFinished());
    EXPECT_FALSE(model->isGenerating());
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(shownFields(), QList<Field>({Field::Width, Field::NumberOfFiles}));
    model->setImageWidth("12000"); // still wrong
    EXPECT_EQ(shownFields(), QList<Field>({Field::Width, Field::NumberOfFiles}));
    // A correct width drops its problem at once, without another Generate.
    model->setImageWidth("200");
    EXPECT_EQ(shownFields(), QList<Field>({Field::NumberOfFiles}));
    model->setImageHeight("0"); // wrong now, but not named before the next Generate
    EXPECT_EQ(shownFields(), QList<Field>({Field::NumberOfFiles}));
    // Fixing the count empties the shown list, although the height is still 0.
    model->setNumberOfFiles(3);
    EXPECT_TRUE(shownFields().isEmpty());
    // This Generate is refused because of the height, and only the height is named; the fields
    // fixed earlier do not come back.
    model->generateFiles();
    EXPECT_EQ(shownFields(), QList<Field>({Field::Height}));
}

// The output folder is stored as it is set. Setting no folder removes the key instead of storing
// an empty value, so a new model then has no folder.
TEST(DummyFileViewModelSettings, TheOutputFolderIsStoredAndRemoved) {
    QTemporaryDir folder;
    kv::test::ModelWorld world;
    {
        auto model = world.makeModel();
        model->setOutputFolder(folder.path());
        EXPECT_EQ(model->effectiveOutputFolder(), folder.path());
    }
    auto again = world.makeModel();
    EXPECT_EQ(again->outputFolder(), folder.path());
    again->setOutputFolder(std::nullopt);
    EXPECT_FALSE(world.preferences.contains(Model::outputFolderKey));
    EXPECT_FALSE(world.makeModel()->outputFolder());
}

// ---- The list ---------------------------------------------------------------------------------------------------

FileItem entryAt(const QString& path, ProcessingStatus status, bool withOutput) {
    // Builds a list entry whose name is the file name of path and whose source is that same path.
    // withOutput adds an output at that path with a size of 9; without it, a restored entry with a
    // file at its path comes back failed, as the restore test below shows.
    FileItem item;
    item.name = QFileInfo(path).fileName();
    item.path = path;
    item.sourceURLPath = path;
    item.status = status;
    if (withOutput) {
        item.outputPath = path;
        item.outputSize = 9;
    }
    return item;
}

// Entry a has a file and output and is kept. Entry b has no file and is dropped. Entry c has a
// file but only a processing status and no output, so it is kept as failed. The trimmed list is
// written back.
TEST(DummyFileViewModelList, RestoringKeepsEntriesWhoseFileExistsAndStoresTheRest) {
    QTemporaryDir folder;
    const QString a = folder.filePath("dummy_1.txt");
    const QString b = folder.filePath("dummy_2.txt");
    const QString c = folder.filePath("dummy_3.txt");
    kv::test::writeFile(a, "a");
    kv::test::writeFile(c, "c");
    kv::test::ModelWorld world;
    // The encoded list is put in the store before the model exists, so the model's constructor is
    // what restores it.
    world.preferences.setBytes(Model::filesListKey,
                               kv::encodeFileList({entryAt(a, ProcessingStatus::completed(), true),
                                                   entryAt(b, ProcessingStatus::completed(), true),
                                                   entryAt(c, ProcessingStatus::processing(), false)}));
    auto model = world.makeModel();
    EXPECT_EQ(kv::test::namesOf(model->files()), QStringList({"dummy_1.txt", "dummy_3.txt"}));
    // A file at its name, but no word of what its writer did: shown failed with why, never pending for ever.
    EXPECT_EQ(model->files()[1].status, ProcessingStatus::failed(kv::L("error_dummy_outcome_unknown")));
    // Settling on restore is stored too: the stored list has the two kept entries.
    EXPECT_EQ(kv::test::storedFiles(world.preferences, Model::filesListKey).size(), 2);
}

// The stored bytes are valid JSON but not a readable list. The model starts with an empty list and
// removes the key rather than keeping it.
TEST(DummyFileViewModelList, AnUnreadableStoredListIsRemoved) {
    kv::test::ModelWorld world;
    world.preferences.setBytes(Model::filesListKey, "[{\"id\": 3}]");
    auto model = world.makeModel();
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_FALSE(world.preferences.contains(Model::filesListKey));
}

// Clear All deletes only what the tool wrote and finished: regular files at the outputs of completed
// entries. An unfinished entry's path, a folder or a link that took a file's place is never deleted through.
TEST(DummyFileViewModelList, ClearAllDeletesOnlyFinishedOutputFiles) {
    // The setup covers four cases: a finished file, the user's file under a failed entry, a
    // directory at a completed entry's path, and a link to a file outside the output folder.
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString done = folder.filePath("dummy_1.txt");
    const QString failedPath = folder.filePath("dummy_2.txt");
    const QString folderPath = folder.filePath("dummy_3.txt");
    const QString linkPath = folder.filePath("dummy_4.txt");
    const QString precious = elsewhere.filePath("precious.txt");
    kv::test::writeFile(done, "done");
    kv::test::writeFile(failedPath, "the user's own file");
    ASSERT_TRUE(QDir().mkpath(folderPath));
    kv::test::writeFile(precious, "keep me");
    ASSERT_TRUE(QFile::link(precious, linkPath));

    kv::test::ModelWorld world;
    world.preferences.setBytes(Model::filesListKey,
                               kv::encodeFileList({entryAt(done, ProcessingStatus::completed(), true),
                                                   entryAt(failedPath, ProcessingStatus::failed("no"), false),
                                                   entryAt(folderPath, ProcessingStatus::completed(), true),
                                                   entryAt(linkPath, ProcessingStatus::completed(), true)}));
    // Each of the four has something at its path and is restored, but only the regular file of a
    // completed entry counts as deletable.
    auto model = world.makeModel();
    ASSERT_EQ(model->files().size(), 4);
    EXPECT_EQ(model->deletableFileCount(), 1);
    QSignalSpy deleted(model.get(), &Model::deletionFinished);
    // The list empties at once, while the files are removed on a worker.
    EXPECT_TRUE(model->deleteAllFiles());
    EXPECT_TRUE(model->files().isEmpty());
    // A job done before its delivery is attached reports at once, inside deleteAllFiles.
    ASSERT_TRUE(deleted.count() == 1 || deleted.wait(kv::test::patienceMs));
    EXPECT_TRUE(kv::test::storedFiles(world.preferences, Model::filesListKey).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(done));
    // The failed entry's file, the directory and the link's target all survive Clear All.
    EXPECT_TRUE(QFileInfo::exists(failedPath));
    EXPECT_TRUE(QFileInfo(folderPath).isDir());
    EXPECT_EQ(kv::test::readFile(precious), "keep me");
}

// Clear All asked about the first two files; a third was generated since (from another window): it stays
// listed and on disk.
TEST(DummyFileViewModelList, DeletingSomeEntriesLeavesTheOthersAndTheirFiles) {
    QTemporaryDir folder;
    const QString first = folder.filePath("dummy_1.txt");
    const QString second = folder.filePath("dummy_2.txt");
    const QString since = folder.filePath("dummy_3.txt");
    for (const QString& path : {first, second, since})
        kv::test::writeFile(path, "x");
    kv::test::ModelWorld world;
    world.preferences.setBytes(Model::filesListKey,
                               kv::encodeFileList({entryAt(first, ProcessingStatus::completed(), true),
                                                   entryAt(second, ProcessingStatus::completed(), true),
                                                   entryAt(since, ProcessingStatus::completed(), true)}));
    auto model = world.makeModel();
    ASSERT_EQ(model->files().size(), 3);
    QSignalSpy deleted(model.get(), &Model::deletionFinished);
    // deleteFiles takes entry ids. The two named entries leave the list at once, and the third
    // stays.
    EXPECT_TRUE(model->deleteFiles({model->files()[0].id, model->files()[1].id}));
    ASSERT_EQ(model->files().size(), 1);
    EXPECT_EQ(model->files()[0].path, since);
    // Either the deletion already reported inside deleteFiles, or it is waited for here.
    ASSERT_TRUE(deleted.count() == 1 || deleted.wait(kv::test::patienceMs));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QFileInfo::exists(since));
    // The stored list keeps only the entry that was not asked about.
    const QList<FileItem> stored = kv::test::storedFiles(world.preferences, Model::filesListKey);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].path, since);
}

// removeNonExistentFiles drops entries whose file vanished after start-up and stores the shorter
// list.
TEST(DummyFileViewModelList, PruningDropsEntriesWhoseFileIsGone) {
    QTemporaryDir folder;
    const QString kept = folder.filePath("dummy_1.png");
    const QString gone = folder.filePath("dummy_2.png");
    kv::test::writeFile(kept, "x");
    kv::test::writeFile(gone, "x");
    kv::test::ModelWorld world;
    world.preferences.setBytes(Model::filesListKey,
                               kv::encodeFileList({entryAt(kept, ProcessingStatus::completed(), true),
                                                   entryAt(gone, ProcessingStatus::completed(), true)}));
    auto model = world.makeModel();
    // The file is removed after the model is built, so the restore kept its entry; only the
    // explicit pruning drops it.
    ASSERT_TRUE(QFile::remove(gone));
    model->removeNonExistentFiles();
    EXPECT_EQ(kv::test::namesOf(model->files()), QStringList({"dummy_1.png"}));
    EXPECT_EQ(kv::test::storedFiles(world.preferences, Model::filesListKey).size(), 1);
}

} // namespace
