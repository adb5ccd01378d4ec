// SPDX-License-Identifier: MIT
// What the dummy tool's list costs to keep, Clear All away from the window, and quitting in the middle of a file.
#include "dummy/DummyFileViewModelTestSupport.h"

#include "platform/JobPool.h"
#include "platform/ListJournal.h"
#include "platform/Localization.h"
#include "platform/Quitting.h"
#include "platform/StreamingFile.h"
#include "platform/TemporaryLedger.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::DummyFileViewModel;
using kv::ProcessingStatus;
using namespace std::chrono_literals;

namespace {

// The list's cost per file stays flat through a long batch: the stored bytes of files 2,001 to 3,000 are about
// those of files 1 to 1,000 (saving the whole list twice per file, as before, cost five times as much).
TEST(DummyFileViewModelList, SavingCostsTheSamePerFileAtTheEndOfALongBatchAsAtItsStart) {
    constexpr int files = 3000;
    QTemporaryDir folder;
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    model->setOutputFolder(folder.path());
    model->setNumberOfFiles(files);
    world.writer->open();
    QList<qint64> written{world.preferences.journalBytesWritten(DummyFileViewModel::filesListKey)};
    QObject::connect(model.get(), &DummyFileViewModel::fileFinished, [&] {
        written << world.preferences.journalBytesWritten(DummyFileViewModel::filesListKey);
    });
    // Waited for in an event loop of its own: the batch hands each file over through the main thread.
    QFutureWatcher<void> batch;
    QSignalSpy done(&batch, &QFutureWatcher<void>::finished);
    batch.setFuture(model->generateFiles());
    ASSERT_TRUE(done.wait(kv::test::patienceMs));
    ASSERT_EQ(written.size(), files + 1);
    const qint64 first = written[1000] - written[0];
    const qint64 last = written[3000] - written[2000];
    EXPECT_LT(double(last), 1.5 * double(first)) << "first thousand " << first << " bytes, last " << last;
    EXPECT_EQ(kv::test::storedFiles(world.preferences, DummyFileViewModel::filesListKey).size(), files);
}

// Clear All returns at once and the files go on a worker; until they are gone the stored list still names them,
// so a kill meanwhile leaves no generated file unlisted.
TEST(DummyFileViewModelList, ClearAllDeletesAwayFromTheWindowAndStoresTheEmptyListOnceTheFilesAreGone) {
    QTemporaryDir folder;
    kv::test::ModelWorld world;
    auto model = world.makeModel();
    model->setOutputFolder(folder.path());
    model->setNumberOfFiles(3);
    world.writer->open();
    ASSERT_TRUE(kv::test::waitFor(model->generateFiles()));
    ASSERT_EQ(kv::test::folderEntries(folder.path()).size(), 3);

    const kv::test::OneWorkerPool oneWorker;
    QSemaphore blocker;
    const QFuture<void> busy = QtConcurrent::run(&kv::jobPool(), [&blocker] { blocker.acquire(); });
    QSignalSpy deleted(model.get(), &DummyFileViewModel::deletionFinished);
    EXPECT_TRUE(model->deleteAllFiles());
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_TRUE(model->isDeleting());
    EXPECT_FALSE(model->deleteAllFiles()) << "one Clear All at a time";
    EXPECT_EQ(kv::test::folderEntries(folder.path()).size(), 3);
    EXPECT_EQ(kv::test::storedFiles(world.preferences, DummyFileViewModel::filesListKey).size(), 3);
    blocker.release();
    ASSERT_TRUE(deleted.wait(kv::test::patienceMs));
    EXPECT_TRUE(busy.isFinished()) << "the deletion waited for the pool's one worker";
    EXPECT_TRUE(kv::test::folderEntries(folder.path()).isEmpty());
    EXPECT_TRUE(kv::test::storedFiles(world.preferences, DummyFileViewModel::filesListKey).isEmpty());
    EXPECT_FALSE(model->isDeleting());
}

// A list whose last record was lost (cut in the middle of the record that said a file was done) does not leave
// its entry pending with no size for ever. A file its writer noted is restored done, with its size and path; an
// entry with a file at its name but no note (a list kept before such notes) is shown failed with the reason, and
// Clear All does not take that file; an entry with no file at all leaves the list.
TEST(DummyFileViewModelList, AnEntryWhoseOutcomeWasLostIsSettledFromTheDiskNeverLeftPending) {
    QTemporaryDir folder;
    QByteArray whole;
    QList<kv::FileItem> generated;
    {
        kv::test::ModelWorld world;
        auto model = world.makeModel();
        model->setOutputFolder(folder.path());
        model->setNumberOfFiles(2);
        world.writer->open();
        ASSERT_TRUE(kv::test::waitFor(model->generateFiles()));
        generated = model->files();
        whole = *world.preferences.journalBytes(DummyFileViewModel::filesListKey);
    }
    ASSERT_EQ(generated.size(), 2);
    for (const qsizetype cutOff : {1, 40}) {
        SCOPED_TRACE(cutOff);
        kv::test::ModelWorld world;
        world.preferences.setJournalBytes(DummyFileViewModel::filesListKey, whole.chopped(cutOff));
        ASSERT_EQ(kv::test::storedFiles(world.preferences, DummyFileViewModel::filesListKey)[1].status,
                  ProcessingStatus::pending())
            << "the record that said it was done is lost";
        auto model = world.makeModel();
        ASSERT_EQ(model->files().size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(model->files()[i].status, ProcessingStatus::completed()) << i;
            EXPECT_EQ(model->files()[i].outputPath, generated[i].outputPath) << i;
            EXPECT_EQ(model->files()[i].outputSize, world.writer->bytes.size()) << i;
        }
        EXPECT_EQ(model->deletableFileCount(), 2);
    }

    kv::test::ModelWorld older;
    QList<kv::FileItem> unnoted{generated[0], generated[1]};
    for (kv::FileItem& item : unnoted) {
        item.status = ProcessingStatus::pending();
        item.outputPath.reset();
        item.outputSize.reset();
    }
    ASSERT_TRUE(QFile::remove(generated[1].path));
    older.preferences.setJournalBytes(DummyFileViewModel::filesListKey,
                                      kv::journalformat::header()
                                          + kv::journalformat::frame({{'L', kv::encodeFileList(unnoted)}}));
    auto model = older.makeModel();
    ASSERT_EQ(model->files().size(), 1);
    EXPECT_EQ(model->files()[0].status, ProcessingStatus::failed(kv::L("error_dummy_outcome_unknown")));
    EXPECT_EQ(model->deletableFileCount(), 0);
    EXPECT_EQ(kv::test::storedFiles(older.preferences, DummyFileViewModel::filesListKey)[0].status,
              model->files()[0].status)
        << "settled in the stored list too";
}

// A document writer at work on a large file: it writes piece after piece through the platform's streaming file,
// as the PDF and TXT writers do, until the file is done or writing stops. `stuck` holds it after its first piece
// until the test lets it go, as a writer waiting on a slow disk.
class LargeFileWriter : public kv::DummyFileJobService {
public:
    kv::DummyFileResult write(const kv::DummyFileRequest&, const kv::DummyOutputTarget& target) const override {
        kv::StreamingFile file(target.folder);
        const QByteArray piece(64 * 1024, 'x');
        file.write(piece);
        temporary = file.temporaryPath();
        begun.release();
        if (stuck)
            letGo.acquire();
        for (int i = 0; i < 16384; ++i) // a gigabyte, unless writing stops first
            file.write(piece);
        file.placeNew(target.folder + QLatin1Char('/') + target.fileName(target.number));
        return {};
    }
    bool stuck = false;
    mutable QSemaphore begun;
    mutable QSemaphore letGo;
    mutable QString temporary;
};

class QuitDuringALargeFile : public ::testing::Test {
protected:
    void SetUp() override {
        model = std::make_unique<DummyFileViewModel>(world.preferences, world.sharedLibrary(), writer);
        model->setOutputFolder(folder.path());
        model->setFileType(kv::DummyFileType::Document);
        model->setDocumentFormat(kv::DummyDocumentFormat::pdf);
        model->setNumberOfFiles(3);
    }
    void TearDown() override {
        writer->letGo.release();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
        kv::quitting::resetForTests();
    }
    // What is left in the output folder once the quit is over: never a temporary, nor half a file.
    void expectNothingLeft() {
        EXPECT_TRUE(kv::test::folderEntries(folder.path()).isEmpty()) << kv::test::folderEntries(folder.path()).join(u' ').toStdString();
        EXPECT_EQ(kv::TemporaryLedger::process().count(), 0);
    }

    QTemporaryDir folder;
    kv::test::ModelWorld world;
    std::shared_ptr<LargeFileWriter> writer = std::make_shared<LargeFileWriter>();
    std::unique_ptr<DummyFileViewModel> model;
};

TEST_F(QuitDuringALargeFile, TheWriterStopsAtItsNextPieceAndItsTemporaryGoes) {
    const QFuture<void> batch = model->generateFiles();
    writer->begun.acquire();
    ASSERT_TRUE(QFileInfo::exists(writer->temporary));
    kv::quitting::finishJobs(kv::jobPool(), {0ms, std::chrono::milliseconds(kv::test::patienceMs)});
    expectNothingLeft();
    EXPECT_TRUE(batch.isFinished()) << "the batch ends with the quit; no further file is started";
    EXPECT_FALSE(model->isGenerating());
    const QList<kv::FileItem> stored = kv::test::storedFiles(world.preferences, DummyFileViewModel::filesListKey);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].status.kind(), ProcessingStatus::Kind::Pending) << "no file: the next start drops it";
}

TEST_F(QuitDuringALargeFile, ATemporaryWhoseWriterDoesNotStopInTimeIsRemovedAnyway) {
    writer->stuck = true;
    model->generateFiles();
    writer->begun.acquire();
    kv::quitting::finishJobs(kv::jobPool(), {0ms, 0ms});
    expectNothingLeft();
    // The writer wakes up after the quit: it writes nothing more and names nothing.
    writer->letGo.release();
    ASSERT_TRUE(kv::jobPool().waitForDone(kv::test::patienceMs));
    QCoreApplication::processEvents();
    expectNothingLeft();
}

} // namespace
