// SPDX-License-Identifier: MIT
#include "dummy/DummyFileViewModelTestSupport.h"

#include "dummy/DummyFileViewModelNaming.h"
#include "platform/Localization.h"
#include "support/Patience.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using kv::DummyDocumentFormat;
using kv::DummyFileType;
using kv::DummyImageFormat;
using kv::FileItem;
using kv::FileSizeUnit;
using kv::ProcessingStatus;
namespace names = kv::dummynames;

namespace {

TEST(DummyFileViewModelNaming, TypedNumbersAreReadStrictly) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"800", 800},
        {"+9", 9},
        {"-5", -5},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 8", std::nullopt},
        {"8 ", std::nullopt},
        {"1.5", std::nullopt},
        {"١٢", std::nullopt}, // digits of another script
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(names::parseNumber(QString::fromUtf8(text)), expected) << text;
}

TEST(DummyFileViewModelNaming, FileNamesCarryTheKindsPartAndAPaddedNumber) {
    struct Case {
        DummyFileType type;
        DummyDocumentFormat document;
        DummyImageFormat image;
        std::int64_t number;
        std::int64_t bound;
        std::optional<std::int64_t> bytes, rows, width, height;
        const char* expected;
    };
    const Case cases[] = {
        {DummyFileType::Image, DummyDocumentFormat::txt, DummyImageFormat::Png, 1, 1, {}, {}, 800, 600, "dummy_800x600_1.png"},
        {DummyFileType::Image, DummyDocumentFormat::txt, DummyImageFormat::Png, 8, 12, {}, {}, 800, 600, "dummy_800x600_08.png"},
        {DummyFileType::Image, DummyDocumentFormat::txt, DummyImageFormat::Jpeg, 3, 100, {}, {}, 10, 20, "dummy_10x20_003.jpg"},
        {DummyFileType::Image, DummyDocumentFormat::txt, DummyImageFormat::Png, 4, 9, {}, {}, {}, 600, "dummy_4.png"},
        {DummyFileType::Image, DummyDocumentFormat::txt, DummyImageFormat::Png, 4, 9, {}, {}, 0, 600, "dummy_0x600_4.png"},
        {DummyFileType::Document, DummyDocumentFormat::txt, DummyImageFormat::Png, 1, 1, 10000, {}, {}, {}, "dummy_10KB_1.txt"},
        {DummyFileType::Document, DummyDocumentFormat::pdf, DummyImageFormat::Png, 2, 2, 2000000, {}, {}, {}, "dummy_2MB_2.pdf"},
        {DummyFileType::Document, DummyDocumentFormat::docx, DummyImageFormat::Png, 1, 1, 1500000, {}, {}, {}, "dummy_1.5MB_1.docx"},
        {DummyFileType::Document, DummyDocumentFormat::pdf, DummyImageFormat::Png, 1, 1, 1000000000, {}, {}, {}, "dummy_1GB_1.pdf"},
        {DummyFileType::Document, DummyDocumentFormat::txt, DummyImageFormat::Png, 5, 5, {}, {}, {}, {}, "dummy_5.txt"},
        {DummyFileType::Document, DummyDocumentFormat::csv, DummyImageFormat::Png, 1, 1, {}, 100, {}, {}, "dummy_100rows_1.csv"},
        {DummyFileType::Document, DummyDocumentFormat::json, DummyImageFormat::Png, 10, 10, {}, 5, {}, {}, "dummy_5rows_10.json"},
        {DummyFileType::Document, DummyDocumentFormat::json, DummyImageFormat::Png, 10, 10, 9999, {}, {}, {}, "dummy_10.json"},
    };
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    for (const Case& c : cases) {
        model->setFileType(c.type);
        model->setDocumentFormat(c.document);
        model->setImageFormat(c.image);
        EXPECT_EQ(model->fileName(c.number, c.bound, c.bytes, c.rows, c.width, c.height), c.expected);
    }
}

// The folder's highest number among the files of the current pattern: other sizes, other extensions (letter
// case counts), names that carry no number and numbers beyond 64 bits do not count; plain "dummy_N" names
// count for every kind, and so does anything else that exists under a matching name, a folder too.
TEST(DummyFileViewModelNaming, TheHighestNumberCountsOnlyTheCurrentPattern) {
    struct Case {
        QStringList files;
        QStringList folders;
        std::int64_t expected;
    };
    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven << QStringLiteral("dummy_800x600_%1.png").arg(i);
    const QStringList others{"dummy_1024x768_30.png", "dummy_800x600_30.jpg", "dummy_800x600_copy.png",
                             "dummy_800x600_31.PNG", "dummy_800x600_99999999999999999999.png", "dummy_.png",
                             "dummy_800x600_.png", "notdummy_800x600_50.png"};
    const Case cases[] = {
        {{}, {}, 0},
        {seven, {}, 7},
        {seven + others, {}, 7},
        {seven + others + QStringList{"dummy_40.png"}, {}, 40},
        {seven + QStringList{"dummy_800x600_+9.png"}, {}, 9},
        {seven, {"dummy_800x600_12.png"}, 12},
        {{".dummy_800x600_3.png", "dummy_800x600_-4.png"}, {}, 0},
    };
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    for (const Case& c : cases) {
        QTemporaryDir folder;
        for (const QString& name : c.files)
            kv::test::writeFile(folder.filePath(name), "x");
        for (const QString& name : c.folders)
            ASSERT_TRUE(QDir().mkpath(folder.filePath(name)));
        EXPECT_EQ(model->highestExistingIndex(folder.path()), c.expected) << c.files.join(' ').toStdString();
    }
    EXPECT_EQ(model->highestExistingIndex(QStringLiteral("/no/such/folder")), 0);
}

TEST(DummyFileViewModelNaming, DocumentsCountBySizeOrRowsOfTheirOwnKind) {
    QTemporaryDir folder;
    for (const char* name : {"dummy_20KB_4.txt", "dummy_10KB_2.txt", "dummy_100rows_6.csv", "dummy_3.csv"})
        kv::test::writeFile(folder.filePath(name), "x");
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    model->setFileType(DummyFileType::Document);
    model->setFileSize("10");
    EXPECT_EQ(model->highestExistingIndex(folder.path()), 2);
    model->setFileSize("5");
    EXPECT_EQ(model->highestExistingIndex(folder.path()), 0);
    model->setDocumentFormat(DummyDocumentFormat::csv);
    EXPECT_EQ(model->highestExistingIndex(folder.path()), 6);
    model->setNumberOfRows("50");
    EXPECT_EQ(model->highestExistingIndex(folder.path()), 3);
}

// ---- Batches ------------------------------------------------------------------------------------------------

struct BatchFixture : ::testing::Test {
    QTemporaryDir folder;
    kv::test::ModelWorld world;
    std::unique_ptr<kv::DummyFileViewModel> model = world.makeModel();

    void SetUp() override { model->setOutputFolder(folder.path()); }

    // Lets one file through and waits until the model has handled it.
    void releaseOne() {
        QSignalSpy finished(model.get(), &kv::DummyFileViewModel::fileFinished);
        world.writer->release();
        ASSERT_TRUE(finished.wait(kv::test::patienceMs));
    }
};

TEST_F(BatchFixture, ABatchContinuesAfterTheFoldersHighestNumber) {
    for (int i = 1; i <= 7; ++i)
        kv::test::writeFile(folder.filePath(QStringLiteral("dummy_800x600_%1.png").arg(i)), "old");
    model->setNumberOfFiles(5);
    world.writer->open();
    ASSERT_TRUE(kv::test::waitFor(model->generateFiles()));
    EXPECT_FALSE(model->isGenerating());
    EXPECT_EQ(kv::test::namesOf(model->files()),
              QStringList({"dummy_800x600_08.png", "dummy_800x600_09.png", "dummy_800x600_10.png",
                           "dummy_800x600_11.png", "dummy_800x600_12.png"}));
    for (const FileItem& file : model->files()) {
        EXPECT_EQ(file.status.kind(), ProcessingStatus::Kind::Completed);
        EXPECT_EQ(file.outputPath, file.path);
        EXPECT_EQ(file.outputSize, 9);
    }
    const kv::DummyFileRequest request = world.writer->calls().first().settings;
    EXPECT_EQ(request.kind, DummyFileType::Image);
    EXPECT_EQ(request.image.width, 800);
    EXPECT_EQ(request.image.height, 600);
    EXPECT_EQ(kv::test::readFile(folder.filePath("dummy_800x600_1.png")), "old");
    // The stored list has them all, done.
    EXPECT_EQ(kv::test::storedFiles(world.preferences, kv::DummyFileViewModel::filesListKey).size(), 5);
}

TEST_F(BatchFixture, SettingsThatAreNotValidStartNothing) {
    QSignalSpy generating(model.get(), &kv::DummyFileViewModel::isGeneratingChanged);
    model->setImageWidth("");
    const QFuture<void> run = model->generateFiles();
    EXPECT_TRUE(run.isFinished());
    EXPECT_FALSE(model->isGenerating());
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_EQ(generating.count(), 2); // on, and off again
    EXPECT_TRUE(world.writer->calls().isEmpty());
}

// A name taken after the batch looked at the folder (by another program, say) is never written over: the
// file moves on to the next free number, and so do the files after it.
TEST_F(BatchFixture, ATakenNameMovesOnAndNothingIsOverwritten) {
    model->setNumberOfFiles(3);
    const QFuture<void> run = model->generateFiles();
    ASSERT_TRUE(world.writer->waitForCalls(1));
    kv::test::writeFile(folder.filePath("dummy_800x600_1.png"), "someone else's");
    kv::test::writeFile(folder.filePath("dummy_800x600_2.png"), "someone else's");
    world.writer->open();
    ASSERT_TRUE(kv::test::waitFor(run));
    EXPECT_EQ(kv::test::namesOf(model->files()),
              QStringList({"dummy_800x600_3.png", "dummy_800x600_4.png", "dummy_800x600_5.png"}));
    EXPECT_EQ(kv::test::readFile(folder.filePath("dummy_800x600_1.png")), "someone else's");
    EXPECT_EQ(kv::test::readFile(folder.filePath("dummy_800x600_2.png")), "someone else's");
}

// While a batch waits for its writer the settings stay editable; each file takes them as they are at its
// turn, while the count stays the one the batch started with.
TEST_F(BatchFixture, SettingsChangedDuringABatchApplyToTheFilesThatFollow) {
    model->setNumberOfFiles(4);
    const QFuture<void> run = model->generateFiles();
    ASSERT_TRUE(world.writer->waitForCalls(1));
    model->setImageFormat(DummyImageFormat::Jpeg);
    model->setImageWidth("100");
    model->setNumberOfFiles(20); // the padding follows; the count does not
    releaseOne();
    ASSERT_TRUE(world.writer->waitForCalls(2));
    model->setFileType(DummyFileType::Document);
    model->setDocumentFormat(DummyDocumentFormat::csv);
    model->setNumberOfRows("7");
    releaseOne();
    ASSERT_TRUE(world.writer->waitForCalls(3));
    model->setFileType(DummyFileType::Image);
    model->setImageWidth("wide");
    releaseOne();
    ASSERT_TRUE(kv::test::waitFor(run));
    ASSERT_EQ(model->files().size(), 4);
    EXPECT_EQ(kv::test::namesOf(model->files()),
              QStringList({"dummy_800x600_1.png", "dummy_100x600_02.jpg", "dummy_7rows_03.csv", "dummy_04.jpg"}));
    EXPECT_EQ(model->files()[3].status, ProcessingStatus::failed(kv::L("error_dummy_invalid_dimensions")));
    const auto calls = world.writer->calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[2].settings.kind, DummyFileType::Document);
    EXPECT_EQ(calls[2].settings.document.rowCount, 7);
    // An empty schema falls back to the format's default one.
    EXPECT_EQ(calls[2].settings.document.schema->fields.size(), 11);
}

// Clear All waits for the batch; pruning keeps the entry whose file is being written; an entry removed
// meanwhile drops its result while the batch goes on.
TEST_F(BatchFixture, TheListIsKeptInStepWithARunningBatch) {
    model->setNumberOfFiles(2);
    const QFuture<void> run = model->generateFiles();
    ASSERT_TRUE(world.writer->waitForCalls(1));
    ASSERT_EQ(model->files().size(), 1);
    EXPECT_EQ(model->files()[0].status.kind(), ProcessingStatus::Kind::Processing);
    EXPECT_FALSE(model->deleteAllFiles());
    model->removeNonExistentFiles();
    EXPECT_EQ(model->files().size(), 1);
    model->fileList().replaceAll({}); // the entry leaves the list while its file is written
    releaseOne();
    world.writer->open();
    ASSERT_TRUE(kv::test::waitFor(run));
    EXPECT_EQ(kv::test::namesOf(model->files()), QStringList({"dummy_800x600_2.png"}));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("dummy_800x600_1.png")));
    QSignalSpy deleted(model.get(), &kv::DummyFileViewModel::deletionFinished);
    EXPECT_TRUE(model->deleteAllFiles());
    // A job done before its delivery is attached reports at once, inside deleteAllFiles.
    ASSERT_TRUE(deleted.count() == 1 || deleted.wait(kv::test::patienceMs));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("dummy_800x600_2.png")));
}

// How far a batch has come: files handled of files asked for, told at the start, after each file and at the
// end; nothing while no batch runs.
TEST_F(BatchFixture, TheBatchTellsHowFarItHasCome) {
    using Progress = std::optional<std::pair<std::int64_t, std::int64_t>>;
    const auto progress = [this]() -> Progress {
        if (const auto p = model->batchProgress())
            return std::make_pair(p->done, p->total);
        return std::nullopt;
    };
    QSignalSpy told(model.get(), &kv::DummyFileViewModel::batchProgressChanged);
    EXPECT_EQ(progress(), Progress());
    model->setNumberOfFiles(3);
    const QFuture<void> run = model->generateFiles();
    ASSERT_TRUE(world.writer->waitForCalls(1));
    EXPECT_EQ(progress(), Progress({0, 3}));
    releaseOne();
    EXPECT_EQ(progress(), Progress({1, 3}));
    // The last file fails before any writer is asked (no width): it counts as handled all the same.
    model->setImageWidth("0");
    releaseOne();
    ASSERT_TRUE(kv::test::waitFor(run));
    EXPECT_EQ(progress(), Progress());
    EXPECT_EQ(model->files().last().status.kind(), ProcessingStatus::Kind::Failed);
    EXPECT_EQ(told.count(), 5); // the start, three files, the end
}

TEST_F(BatchFixture, AFailedFileIsRecordedAndTheBatchGoesOn) {
    model->setFileType(DummyFileType::Document);
    model->setNumberOfFiles(3);
    world.writer->failWith = kv::DummyFileError::Case::TargetSizeTooSmall;
    const QFuture<void> run = model->generateFiles();
    ASSERT_TRUE(world.writer->waitForCalls(1));
    releaseOne();
    world.writer->failWith.reset();
    ASSERT_TRUE(world.writer->waitForCalls(2));
    model->setFileSize(""); // no size at this file's turn
    world.writer->open();
    ASSERT_TRUE(kv::test::waitFor(run));
    ASSERT_EQ(model->files().size(), 3);
    EXPECT_EQ(model->files()[0].status,
              ProcessingStatus::failed(kv::DummyFileError(kv::DummyFileError::Case::TargetSizeTooSmall).message()));
    EXPECT_EQ(model->files()[1].status.kind(), ProcessingStatus::Kind::Completed);
    EXPECT_EQ(model->files()[1].name, "dummy_10KB_2.txt");
    EXPECT_EQ(model->files()[2].name, "dummy_3.txt");
    EXPECT_EQ(model->files()[2].status, ProcessingStatus::failed(kv::L("error_dummy_invalid_size")));
    EXPECT_EQ(world.writer->calls().size(), 2);
}

// A number at the top of the 64-bit range in the folder leaves no number: the file fails, the batch ends.
TEST_F(BatchFixture, ANumberAtTheTopOfTheRangeFailsTheFileNotTheBatch) {
    kv::test::writeFile(folder.filePath("dummy_800x600_9223372036854775807.png"), "x");
    model->setNumberOfFiles(2);
    world.writer->open();
    ASSERT_TRUE(kv::test::waitFor(model->generateFiles()));
    ASSERT_EQ(model->files().size(), 2);
    for (const FileItem& file : model->files())
        EXPECT_EQ(file.status, ProcessingStatus::failed(kv::L("error_dummy_no_free_number")));
    EXPECT_FALSE(model->isGenerating());
}

TEST_F(BatchFixture, WithoutAChosenFolderFilesGoToTheDefaultFolderWhichIsCreated) {
    QTemporaryDir home;
    // A home of its own, so the test never writes into the user's Documents folder.
    kv::test::ScopedEnvironment homeFolder("HOME", QFile::encodeName(home.path()));
    kv::test::ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    model->setOutputFolder(std::nullopt);
    const std::optional<QString> target = model->effectiveOutputFolder();
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->startsWith(home.path())) << target->toStdString();
    world.writer->open();
    ASSERT_TRUE(kv::test::waitFor(model->generateFiles()));
    ASSERT_EQ(model->files().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(*target).filePath("dummy_800x600_1.png")));
}

} // namespace
