// SPDX-License-Identifier: MIT
#include "engine/Errors.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/ImageCompressViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

using kv::CompressionSettings;
using kv::FileItem;
using kv::ImageCompressViewModel;
using kv::ProcessingStatus;
using namespace kv::test;
using Kind = ProcessingStatus::Kind;

namespace {

// A compression service that holds every call until the test releases it, then answers as told.
class GatedService : public kv::CompressionService {
public:
    // One record per compress call, kept so tests can check the path and settings each job was
    // given.
    struct Call {
        QString path;
        CompressionSettings settings;
    };

    // Records the call, wakes any waiter, then blocks until release. It then throws throwCase if
    // set, else returns result if set, else returns success with path plus ".small" and size 42.
    kv::ProcessingResult compress(const QString& path, const CompressionSettings& settings) const override {
        std::unique_lock lock(m_mutex);
        m_calls.append({path, settings});
        // Wakes waitForCalls so it can recheck the call count.
        m_changed.notify_all();
        // Once release sets m_open it never resets, so calls arriving after the release pass
        // straight through.
        m_changed.wait(lock, [&] { return m_open; });
        // throwCase is checked before result, so a case that sets both throws.
        if (throwCase)
            throw kv::CompressionError(*throwCase);
        if (result)
            return *result;
        kv::ProcessingResult done;
        done.outputPath = path + QStringLiteral(".small");
        done.outputSize = 42;
        return done;
    }

    // Blocks until `count` calls have arrived (bounded, so a broken model fails instead of hanging).
    bool waitForCalls(qsizetype count) const {
        std::unique_lock lock(m_mutex);
        // wait_for with a predicate returns false on timeout, letting the caller ASSERT on it
        // rather than hang.
        return m_changed.wait_for(lock, std::chrono::milliseconds(kv::test::patienceMs), [&] { return m_calls.size() >= count; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    QList<Call> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    std::optional<kv::CompressionError::Case> throwCase;
    std::optional<kv::ProcessingResult> result;

private:
    // The members are mutable because compress is const in the interface yet must record calls and
    // wait.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable QList<Call> m_calls;
    bool m_open = false;
};

class ImageCompressViewModelTest : public ::testing::Test {
protected:
    // Each test gets a fresh, closed gate, so no jobs run until the test releases them.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        service = std::make_shared<GatedService>();
    }
    // Opens the gate so blocked workers can return, waits for the shared job pool to drain, then
    // processes the events those jobs posted. Nothing from one test then reaches the next.
    void TearDown() override {
        service->release();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    // Writes the file under the temporary directory and returns its full path.
    QString file(const QString& name, const QByteArray& bytes = "image bytes") const {
        writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    // Each call builds a new model over the fixture's shared preferences, so a second model reads
    // what the first stored.
    std::unique_ptr<ImageCompressViewModel> makeModel() {
        return std::make_unique<ImageCompressViewModel>(preferences, service);
    }
    // Releases the service and waits until `count` jobs have been handled by the model.
    static void finishJobs(ImageCompressViewModel& model, GatedService& gate, int count) {
        QSignalSpy finished(&model, &ImageCompressViewModel::jobFinished);
        gate.release();
        while (finished.size() < count)
            ASSERT_TRUE(finished.wait(kv::test::patienceMs)) << "only " << finished.size() << " of " << count << " jobs finished";
    }
    // Reads the persisted list under the model's key, independent of any model's in-memory state.
    QList<FileItem> stored() { return kv::StoredFileList(preferences, ImageCompressViewModel::filesListKey).read().items; }
    void storeList(const QList<FileItem>& items) {
        preferences.setBytes(ImageCompressViewModel::filesListKey, kv::encodeFileList(items));
    }

    QTemporaryDir dir;
    kv::MemoryPreferences preferences;
    std::shared_ptr<GatedService> service;
};

// Absent, zero, negative, NaN, infinite and string values fall back to 80; 150 is clamped to 100;
// 55.5 is kept as it is.
TEST_F(ImageCompressViewModelTest, StoredQualityReadsWithinTheScale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<QVariant> stored;
        double expected;
    } cases[] = {
        {std::nullopt, 80},  {QVariant(0.0), 80},  {QVariant(-3.0), 80}, {QVariant(nan), 80},
        {QVariant(inf), 80}, {QVariant(150.0), 100}, {QVariant(100.0), 100}, {QVariant(55.5), 55.5},
        {QVariant(QStringLiteral("70")), 80},
    };
    for (const auto& c : cases) {
        kv::MemoryPreferences fresh;
        if (c.stored)
            fresh.setRaw(ImageCompressViewModel::compressionQualityKey, *c.stored);
        ImageCompressViewModel model(fresh, service);
        EXPECT_EQ(model.compressionQuality(), c.expected) << (c.stored ? c.stored->toString().toStdString() : "absent");
        // The model writes the resulting value back to preferences, so a bad stored value is
        // replaced on the next start.
        EXPECT_EQ(fresh.doubleValue(ImageCompressViewModel::compressionQualityKey), c.expected);
    }
}

// The inner scope ends the first model before the second one reads the preference.
TEST_F(ImageCompressViewModelTest, ReplaceOriginalIsStoredOnlyOnceSet) {
    {
        ImageCompressViewModel model(preferences, service);
        EXPECT_FALSE(model.replaceOriginal());
        EXPECT_FALSE(preferences.contains(ImageCompressViewModel::replaceOriginalKey));
        model.setReplaceOriginal(true);
    }
    ImageCompressViewModel again(preferences, service);
    EXPECT_TRUE(again.replaceOriginal());
    EXPECT_EQ(preferences.boolValue(ImageCompressViewModel::replaceOriginalKey), true);
}

TEST_F(ImageCompressViewModelTest, OutputFolderIsKeptWhileItExists) {
    const QString folder = dir.filePath("exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Set through a temporary model; the next model reads the folder back from preferences.
    makeModel()->setOutputFolder(folder);
    EXPECT_EQ(makeModel()->outputFolder(), folder);

    // Gone: unset for the next model, but the stored value stays for when it comes back.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // The folder no longer exists, so the new model reports none, though the key is left in place.
    EXPECT_EQ(makeModel()->outputFolder(), std::nullopt);
    EXPECT_TRUE(preferences.contains(ImageCompressViewModel::outputFolderKey));

    // A folder that cannot be stored is used until the model ends; the key keeps its old value.
    ASSERT_TRUE(QDir().mkpath(folder));
    auto model = makeModel();
    // A folder that does not exist is still used by this model, as the next line shows.
    model->setOutputFolder(dir.filePath("not/there"));
    EXPECT_EQ(model->outputFolder(), dir.filePath("not/there"));
    // A new model still sees the earlier folder, which shows the missing one was never stored.
    EXPECT_EQ(makeModel()->outputFolder(), folder);

    // Setting nullopt removes the key entirely rather than storing an empty value.
    model->setOutputFolder(std::nullopt);
    EXPECT_FALSE(preferences.contains(ImageCompressViewModel::outputFolderKey));
}

// Extensions match regardless of case (.JPG). .txt, .tiff and .gif files are refused, as are a
// directory named like an image and a missing path. Kept entries stay in the order given.
TEST_F(ImageCompressViewModelTest, AddsOnlySupportedExistingImages) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    const QStringList paths{
        file("photo.JPG"), file("notes.txt"), file("scan.tiff"), file("anim.gif"),
        dir.filePath("folder.png"), dir.filePath("missing.png"), file("shot.png"),
    };
    auto model = makeModel();
    model->addFiles(paths);
    ASSERT_EQ(model->files().size(), 2);
    EXPECT_EQ(model->files()[0].name, "photo.JPG");
    EXPECT_EQ(model->files()[1].name, "shot.png");
    EXPECT_EQ(model->files()[1].size, qint64(QByteArray("image bytes").size()));
    // Pending until a worker takes the job.
    EXPECT_EQ(model->files()[0].status.kind(), Kind::Pending);
    // Both jobs have reached the service and are blocked in it.
    ASSERT_TRUE(service->waitForCalls(2));
    QCoreApplication::processEvents();
    // The status change comes from the worker as a queued event; processEvents delivers it.
    EXPECT_EQ(model->files()[0].status.kind(), Kind::Processing);
    // The stored list never holds a running entry: it reads back as pending.
    const QList<FileItem> saved = stored();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].status.kind(), Kind::Pending);
    // Lets both jobs finish so none is still running at teardown.
    finishJobs(*model, *service, 2);
}

TEST_F(ImageCompressViewModelTest, JobWritesTheResultBackAndStoresIt) {
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto model = makeModel();
    // These three settings must reach the service unchanged in the CompressionSettings of the
    // call.
    model->setCompressionQuality(65);
    model->setReplaceOriginal(true);
    model->setOutputFolder(folder);
    model->addFiles({file("a.png")});
    finishJobs(*model, *service, 1);

    const FileItem& item = model->files().at(0);
    EXPECT_EQ(item.status, ProcessingStatus::completed());
    EXPECT_EQ(item.outputSize, 42);
    // outputPath comes from the service's result, not from the output folder.
    EXPECT_EQ(item.outputPath, dir.filePath("a.png.small"));
    const auto call = service->calls().at(0);
    EXPECT_EQ(call.path, dir.filePath("a.png"));
    EXPECT_EQ(call.settings.quality, 65);
    EXPECT_TRUE(call.settings.replaceOriginal);
    EXPECT_EQ(call.settings.outputFolder, folder);
    EXPECT_EQ(stored().at(0).status, ProcessingStatus::completed());
    EXPECT_EQ(stored().at(0).outputSize, 42);
}

// A thrown case maps to its localized text; an unsuccessful result with no error maps to
// error_unknown; an error text is used verbatim.
TEST_F(ImageCompressViewModelTest, FailuresBecomeTheEntrysMessage) {
    kv::ProcessingResult unsuccessful;
    unsuccessful.success = false;
    kv::ProcessingResult withMessage = unsuccessful;
    withMessage.error = QStringLiteral("disk on fire");
    const struct {
        std::optional<kv::CompressionError::Case> thrown;
        std::optional<kv::ProcessingResult> result;
        QString message;
    } cases[] = {
        {kv::CompressionError::Case::PngquantFailed, std::nullopt, kv::L("error_pngquant_failed")},
        {std::nullopt, unsuccessful, kv::L("error_unknown")},
        {std::nullopt, withMessage, QStringLiteral("disk on fire")},
    };
    for (const auto& c : cases) {
        // Each case needs its own gate, because a released gate stays open for good.
        auto gate = std::make_shared<GatedService>();
        gate->throwCase = c.thrown;
        gate->result = c.result;
        kv::MemoryPreferences fresh;
        ImageCompressViewModel model(fresh, gate);
        model.addFiles({file("a.png")});
        finishJobs(model, *gate, 1);
        EXPECT_EQ(model.files().at(0).status, ProcessingStatus::failed(c.message)) << c.message.toStdString();
        // On failure no output path is recorded.
        EXPECT_FALSE(model.files().at(0).outputPath);
    }
}

// Both jobs are blocked when the list is cleared; their results arrive afterwards and must not
// bring back entries, in memory or in storage.
TEST_F(ImageCompressViewModelTest, ClearingWhileJobsRunDropsTheirResults) {
    auto model = makeModel();
    model->addFiles({file("a.png"), file("b.png")});
    ASSERT_TRUE(service->waitForCalls(2));
    model->clearFiles();
    finishJobs(*model, *service, 2);
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// Clear All asked about some entries (another window added one since): those leave and their results are
// dropped; the other one stays, with its job.
TEST_F(ImageCompressViewModelTest, RemovingSomeEntriesKeepsTheOthersAndTheirJobs) {
    auto model = makeModel();
    model->addFiles({file("a.png"), file("b.png"), file("c.png")});
    ASSERT_TRUE(service->waitForCalls(3));
    // Removal happens while all three jobs are blocked in the service.
    model->removeFiles({model->files()[0].id, model->files()[1].id});
    ASSERT_EQ(model->files().size(), 1);
    EXPECT_EQ(model->files()[0].name, "c.png");
    // All three jobs still emit jobFinished, including the two whose entries were removed.
    finishJobs(*model, *service, 3);
    ASSERT_EQ(model->files().size(), 1);
    EXPECT_EQ(model->files()[0].status, ProcessingStatus::completed());
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].name, "c.png");
    // Ids no longer listed change nothing.
    model->removeFiles({QUuid::createUuid()});
    EXPECT_EQ(model->files().size(), 1);
}

// Adding the same path twice is not merged: each add makes an entry with its own id and its own
// job.
TEST_F(ImageCompressViewModelTest, SameFileAddedTwiceGivesTwoEntriesAndTwoJobs) {
    auto model = makeModel();
    const QString path = file("a.png");
    model->addFiles({path});
    model->addFiles({path});
    ASSERT_EQ(model->files().size(), 2);
    EXPECT_NE(model->files()[0].id, model->files()[1].id);
    ASSERT_TRUE(service->waitForCalls(2));
    finishJobs(*model, *service, 2);
    EXPECT_EQ(model->files()[0].status, ProcessingStatus::completed());
    EXPECT_EQ(model->files()[1].status, ProcessingStatus::completed());
}

// The entry whose input is missing is dropped on load. Completed and failed entries are kept but
// not rerun. Pending and interrupted entries, the latter stored as pending, are restarted.
TEST_F(ImageCompressViewModelTest, RestoringKeepsExistingFilesAndRestartsPendingOnes) {
    FileItem pending = FileItem::forFile(file("pending.png"), 11);
    FileItem completed = FileItem::forFile(file("done.png"), 11);
    completed.status = ProcessingStatus::completed();
    completed.outputPath = dir.filePath("deleted-output.png");
    completed.outputSize = 5;
    FileItem gone = FileItem::forFile(dir.filePath("gone.png"), 11);
    gone.status = ProcessingStatus::failed("x");
    FileItem failed = FileItem::forFile(file("failed.png"), 11);
    failed.status = ProcessingStatus::failed("too low");
    FileItem interrupted = FileItem::forFile(file("interrupted.png"), 11);
    interrupted.status = ProcessingStatus::processing(); // stored as pending
    storeList({pending, completed, gone, failed, interrupted});

    auto model = makeModel();
    QList<QUuid> ids;
    for (const FileItem& item : model->files())
        ids << item.id;
    EXPECT_EQ(ids, (QList<QUuid>{pending.id, completed.id, failed.id, interrupted.id}));
    EXPECT_EQ(model->files()[1].status, ProcessingStatus::completed());
    EXPECT_EQ(model->files()[2].status, ProcessingStatus::failed("too low"));
    // Exactly the two restarted entries reach the service.
    ASSERT_TRUE(service->waitForCalls(2));

    // Pruning drops the completed entry whose output is gone and keeps every entry whose input exists.
    model->removeNonExistentFiles();
    ids.clear();
    for (const FileItem& item : model->files())
        ids << item.id;
    EXPECT_EQ(ids, (QList<QUuid>{pending.id, failed.id, interrupted.id}));
    EXPECT_EQ(stored().size(), 3);

    finishJobs(*model, *service, 2);
    QStringList called;
    for (const auto& call : service->calls())
        called << QFileInfo(call.path).fileName();
    // Jobs run concurrently, so the call order is not fixed; sorting makes the comparison stable.
    called.sort();
    EXPECT_EQ(called, (QStringList{"interrupted.png", "pending.png"}));
}

TEST_F(ImageCompressViewModelTest, UnreadableStoredListIsRemoved) {
    // A numeric id makes the whole list unreadable, so the model starts empty and deletes the
    // stored key.
    preferences.setBytes(ImageCompressViewModel::filesListKey, "[{\"id\": 5}]");
    auto model = makeModel();
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_FALSE(preferences.contains(ImageCompressViewModel::filesListKey));
}

// Growth, no change, zero input, zero output and a negative input all read 0%. The percent is not
// rounded to nearest: 3 to 1 saves 66.7% and reads -66%, and 10 to 8 reads -19%.
TEST(ImageCompressSavings, PercentOfTheInputSaved) {
    const struct {
        std::int64_t input;
        std::int64_t output;
        const char* text;
    } cases[] = {
        {1000, 250, "-75%"}, {1000, 1000, "0%"}, {1000, 1500, "0%"}, {0, 500, "0%"},
        {500, 0, "0%"},      {10, 8, "-19%"},     {3, 1, "-66%"},      {-4, 2, "0%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageCompressViewModel::savingsText(c.input, c.output), QString::fromLatin1(c.text))
            << c.input << " " << c.output;
}

} // namespace
