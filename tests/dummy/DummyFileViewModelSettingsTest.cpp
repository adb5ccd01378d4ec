// SPDX-License-Identifier: MIT
#include "dummy/DummyFileViewModelTestSupport.h"

#include "app/RecordingPreferences.h"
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

TEST(DummyFileViewModelSettings, AFreshStoreGivesTheInitialValuesAndWritesNothing) {
    kv::test::RecordingPreferences preferences;
    auto library = std::make_shared<kv::SchemaLibrary>(preferences);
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
    EXPECT_TRUE(model.documentSchema().fields.isEmpty());
    EXPECT_EQ(model.numberOfFiles(), 1);
    EXPECT_FALSE(model.outputFolder());
    EXPECT_TRUE(model.files().isEmpty());
    EXPECT_FALSE(model.isGenerating());
    EXPECT_TRUE(preferences.writes.isEmpty()) << preferences.writes.join(", ").toStdString();
}

// Every setting is stored under its key the moment it is written, and the next model starts with it.
TEST(DummyFileViewModelSettings, EverySettingIsStoredAtOnceAndRestored) {
    kv::test::ModelWorld world;
    {
        auto model = world.makeModel();
        model->setFileType(DummyFileType::Document);
        model->setImageWidth("1024");
        model->setImageHeight("768");
        model->setImageFormat(DummyImageFormat::Jpeg);
        model->setBackgroundColor(QColor(10, 200, 30, 128));
        model->setDocumentFormat(DummyDocumentFormat::pdf);
        model->setFileSize("25");
        model->setFileSizeUnit(FileSizeUnit::Mb);
        model->setNumberOfRows("5000");
        model->setNumberOfFiles(25);
    }
    const kv::Preferences& stored = world.preferences;
    EXPECT_EQ(stored.stringValue(Model::fileTypeKey), "dummy_type_document");
    EXPECT_EQ(stored.stringValue(Model::imageWidthKey), "1024");
    EXPECT_EQ(stored.stringValue(Model::imageHeightKey), "768");
    EXPECT_EQ(stored.stringValue(Model::imageFormatKey), "JPEG");
    EXPECT_EQ(stored.stringValue(Model::documentFormatKey), "PDF");
    EXPECT_EQ(stored.stringValue(Model::fileSizeKey), "25");
    EXPECT_EQ(stored.stringValue(Model::fileSizeUnitKey), "MB");
    EXPECT_EQ(stored.stringValue(Model::numberOfRowsKey), "5000");
    EXPECT_EQ(stored.intValue(Model::numberOfFilesKey), 25);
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
    world.preferences.setInt(Model::numberOfFilesKey, 0);
    auto model = world.makeModel();
    EXPECT_EQ(model->fileType(), DummyFileType::Document);
    EXPECT_EQ(world.preferences.stringValue(Model::fileTypeKey), "dummy_type_document");
    EXPECT_EQ(model->imageFormat(), DummyImageFormat::Png);
    EXPECT_EQ(world.preferences.stringValue(Model::imageFormatKey), "GIF");
    EXPECT_EQ(model->documentFormat(), DummyDocumentFormat::txt);
    EXPECT_EQ(model->fileSizeUnit(), FileSizeUnit::Kb);
    EXPECT_EQ(model->backgroundColor(), Model::defaultBackgroundColor());
    EXPECT_EQ(model->imageWidth(), "wide"); // kept as typed; Generate refuses it
    EXPECT_EQ(model->numberOfFiles(), 1);
}

// Typed numbers outside their range are brought to the nearest bound; text that is no number stays.
TEST(DummyFileViewModelSettings, TypedNumbersAreKeptInTheirRanges) {
    struct Case {
        void (Model::*set)(const QString&);
        const QString& (Model::*get)() const;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {&Model::setImageWidth, &Model::imageWidth, "0", "1"},
        {&Model::setImageWidth, &Model::imageWidth, "20000", "10000"},
        {&Model::setImageWidth, &Model::imageWidth, "-5", "1"},
        {&Model::setImageWidth, &Model::imageWidth, "+9", "+9"},
        {&Model::setImageWidth, &Model::imageWidth, "", ""},
        {&Model::setImageWidth, &Model::imageWidth, "12.5", "12.5"},
        {&Model::setImageWidth, &Model::imageWidth, "99999999999999999999", "99999999999999999999"},
        {&Model::setImageHeight, &Model::imageHeight, "10001", "10000"},
        {&Model::setNumberOfRows, &Model::numberOfRows, "2000000", "1000000"},
        {&Model::setNumberOfRows, &Model::numberOfRows, "0", "1"},
        {&Model::setFileSize, &Model::fileSize, "1001", "1000"},
        {&Model::setFileSize, &Model::fileSize, "0", "1"},
        {&Model::setFileSize, &Model::fileSize, "10 ", "10 "},
    };
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    for (const Case& c : cases) {
        ((*model).*c.set)(QString::fromLatin1(c.typed));
        EXPECT_EQ(((*model).*c.get)(), QString::fromLatin1(c.kept)) << c.typed;
    }
    for (const auto& [count, kept] : {std::pair<std::int64_t, int>{0, 1}, {-3, 1}, {10000, 9999}, {42, 42}}) {
        model->setNumberOfFiles(count);
        EXPECT_EQ(model->numberOfFiles(), kept) << count;
    }
}

TEST(DummyFileViewModelSettings, SettingsThatKeepGenerateFromRunningAreNamed) {
    using Field = kv::DummySettingsProblem::Field;
    struct Case {
        DummyFileType type;
        DummyDocumentFormat format;
        const char* width;
        const char* rows;
        const char* size;
        std::optional<Field> problem;
    };
    const Case cases[] = {
        {DummyFileType::Image, DummyDocumentFormat::txt, "800", "x", "x", std::nullopt},
        {DummyFileType::Image, DummyDocumentFormat::txt, "", "100", "10", Field::Dimensions},
        {DummyFileType::Image, DummyDocumentFormat::txt, "8 00", "100", "10", Field::Dimensions},
        {DummyFileType::Document, DummyDocumentFormat::csv, "", "100", "x", std::nullopt},
        {DummyFileType::Document, DummyDocumentFormat::json, "800", "", "10", Field::Rows},
        {DummyFileType::Document, DummyDocumentFormat::docx, "800", "100", "ten", Field::FileSize},
        {DummyFileType::Document, DummyDocumentFormat::pdf, "800", "", "1", std::nullopt},
    };
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    for (const Case& c : cases) {
        model->setFileType(c.type);
        model->setDocumentFormat(c.format);
        model->setImageWidth(c.width);
        model->setNumberOfRows(c.rows);
        model->setFileSize(c.size);
        const std::optional<kv::DummySettingsProblem> problem = model->settingsProblem();
        ASSERT_EQ(problem.has_value(), c.problem.has_value()) << c.width << c.rows << c.size;
        EXPECT_EQ(model->canGenerate(), !c.problem);
        if (problem) {
            EXPECT_EQ(problem->field, *c.problem);
            EXPECT_FALSE(problem->message.isEmpty());
        }
    }
}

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

TEST(DummyFileViewModelList, RestoringKeepsEntriesWhoseFileExistsAndStoresTheRest) {
    QTemporaryDir folder;
    const QString a = folder.filePath("dummy_1.txt");
    const QString b = folder.filePath("dummy_2.txt");
    const QString c = folder.filePath("dummy_3.txt");
    kv::test::writeFile(a, "a");
    kv::test::writeFile(c, "c");
    kv::test::ModelWorld world;
    world.preferences.setBytes(Model::filesListKey,
                               kv::encodeFileList({entryAt(a, ProcessingStatus::completed(), true),
                                                   entryAt(b, ProcessingStatus::completed(), true),
                                                   entryAt(c, ProcessingStatus::processing(), false)}));
    auto model = world.makeModel();
    EXPECT_EQ(kv::test::namesOf(model->files()), QStringList({"dummy_1.txt", "dummy_3.txt"}));
    EXPECT_EQ(model->files()[1].status.kind(), ProcessingStatus::Kind::Pending);
    EXPECT_EQ(kv::test::storedFiles(world.preferences, Model::filesListKey).size(), 2);
}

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
    auto model = world.makeModel();
    ASSERT_EQ(model->files().size(), 4);
    EXPECT_EQ(model->deletableFileCount(), 1);
    QSignalSpy deleted(model.get(), &Model::deletionFinished);
    EXPECT_TRUE(model->deleteAllFiles());
    EXPECT_TRUE(model->files().isEmpty());
    ASSERT_TRUE(deleted.wait(30000));
    EXPECT_TRUE(kv::test::storedFiles(world.preferences, Model::filesListKey).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(done));
    EXPECT_TRUE(QFileInfo::exists(failedPath));
    EXPECT_TRUE(QFileInfo(folderPath).isDir());
    EXPECT_EQ(kv::test::readFile(precious), "keep me");
}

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
    ASSERT_TRUE(QFile::remove(gone));
    model->removeNonExistentFiles();
    EXPECT_EQ(kv::test::namesOf(model->files()), QStringList({"dummy_1.png"}));
    EXPECT_EQ(kv::test::storedFiles(world.preferences, Model::filesListKey).size(), 1);
}

} // namespace
