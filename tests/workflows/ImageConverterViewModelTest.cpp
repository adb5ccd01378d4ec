// SPDX-License-Identifier: MIT
#include "workflows/ImageConverterViewModel.h"
#include "WorkflowTestSupport.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <limits>

using kv::FileItem;
using kv::ImageConverterViewModel;
using kv::ImageFormat;
using kv::ProcessingStatus;
using namespace kv::test;
using Kind = ProcessingStatus::Kind;

namespace {

// Fixture pairing the converter view model with GatedConversionService. The tests use it through
// makeModel, the shared preferences store, the temporary dir, the service and stored(), which is
// the file list as written to preferences. From the calls below, the service records each
// conversion and can hold conversions until hold, release or open lets them go.
class ImageConverterViewModelTest : public WorkflowModelTest<ImageConverterViewModel, GatedConversionService> {
protected:
    // Adds the files and lets their own jobs finish, so the list holds completed entries.
    void addAndFinish(ImageConverterViewModel& model, const QStringList& paths) {
        // finishJobs waits for exactly paths.size() jobs. This helper therefore fits only paths
        // the model lists, each of which gets one job of its own.
        model.addFiles(paths);
        finishJobs(model, *service, int(paths.size()));
    }
};

// Records batchProgress at every change.
struct ProgressRecorder {
    // The connection is made here, so values holds only changes made after the recorder exists.
    // Tests build it just before convertAll, so the first value is that pass's reset to 0.
    explicit ProgressRecorder(ImageConverterViewModel& model) {
        QObject::connect(&model, &ImageConverterViewModel::batchProgressChanged, &context,
                         [this, &model] { values << model.batchProgress(); });
    }
    // The connection's context object. When the recorder goes out of scope this QObject is
    // destroyed and Qt drops the connection, so the lambda never runs with a dangling this.
    QObject context;
    // Each value is batchProgress as read when batchProgressChanged fired, in the order the
    // signals came.
    QList<double> values;
};

// Waits for the end of the Convert All pass that is running.
void waitForPass(ImageConverterViewModel& model, QSignalSpy& finished) {
    // convertAllFinished may already have reached the spy, for example while finishJobs processed
    // the last write-back. Waiting then would only time out, so the spy's count is checked first.
    if (finished.isEmpty()) {
        // On failure this ASSERT returns only from this helper, not from the calling test, so the
        // test's later checks still run.
        ASSERT_TRUE(finished.wait(kv::test::patienceMs)) << "Convert All did not end";
    }
    // Once the finished signal has come, the model must also report that no pass is running.
    EXPECT_FALSE(model.isConvertingAll());
}

// A model built on empty preferences reports every default. Of its settings, only the quality (90)
// is written back at once. Format, metadata, replace and file-list keys stay absent until
// something sets them.
TEST_F(ImageConverterViewModelTest, FirstStartUsesTheDefaultsAndStoresOnlyTheQuality) {
    auto model = makeModel();
    EXPECT_EQ(model->targetFormat(), ImageFormat::Png);
    EXPECT_TRUE(model->preserveMetadata());
    EXPECT_EQ(model->quality(), 90);
    EXPECT_FALSE(model->replaceOriginal());
    EXPECT_EQ(model->outputFolder(), std::nullopt);
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_EQ(model->batchProgress(), 0);
    EXPECT_EQ(preferences.doubleValue(ImageConverterViewModel::qualityKey), 90);
    for (const char* key : {ImageConverterViewModel::targetFormatKey, ImageConverterViewModel::preserveMetadataKey,
                            ImageConverterViewModel::replaceOriginalKey, ImageConverterViewModel::filesListKey})
        EXPECT_FALSE(preferences.contains(key)) << key;
}

TEST_F(ImageConverterViewModelTest, StoredQualityReadsWithinTheScale) {
    // Each case holds a raw stored value, or none, and the quality it must read as, with 90 as the
    // fallback. Here the value in use is stored again in every case, including a value that was
    // not taken. The resize model differs on that point.
    for (const StoredQualityCase& c : storedQualityCases(90)) {
        kv::MemoryPreferences fresh;
        if (c.stored)
            fresh.setRaw(ImageConverterViewModel::qualityKey, *c.stored);
        ImageConverterViewModel model(fresh, service);
        EXPECT_EQ(model.quality(), c.expected) << describe(c.stored);
        // Read or not, the value in use is stored.
        EXPECT_EQ(fresh.doubleValue(ImageConverterViewModel::qualityKey), c.expected) << describe(c.stored);
    }
}

// The target format is taken only from an exact raw spelling. JPEG, WebP and ICO map to their
// formats. Lowercase webp, the alias JPG, an empty string and a number all fall back to PNG.
TEST_F(ImageConverterViewModelTest, StoredTargetFormatMustBeAnExactRawValue) {
    const struct {
        std::optional<QVariant> stored;
        ImageFormat expected;
    } cases[] = {
        {std::nullopt, ImageFormat::Png},
        {QVariant(QStringLiteral("JPEG")), ImageFormat::Jpeg},
        {QVariant(QStringLiteral("WebP")), ImageFormat::WebP},
        {QVariant(QStringLiteral("ICO")), ImageFormat::Ico},
        {QVariant(QStringLiteral("webp")), ImageFormat::Png},
        {QVariant(QStringLiteral("JPG")), ImageFormat::Png},
        {QVariant(QString()), ImageFormat::Png},
        {QVariant(3.0), ImageFormat::Png},
    };
    for (const auto& c : cases) {
        kv::MemoryPreferences fresh;
        if (c.stored)
            fresh.setRaw(ImageConverterViewModel::targetFormatKey, *c.stored);
        ImageConverterViewModel model(fresh, service);
        // Each failing case is labelled with the planted text, or with absent when nothing was
        // stored.
        EXPECT_EQ(model.targetFormat(), c.expected) << (c.stored ? c.stored->toString().toStdString() : "absent");
    }
}

TEST_F(ImageConverterViewModelTest, SettingsAreStoredAtOnceAndReadByTheNextModel) {
    // The folder is created so that the setter below receives a real directory.
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        auto model = makeModel();
        model->setTargetFormat(ImageFormat::Tiff);
        model->setPreserveMetadata(false);
        model->setQuality(42);
        model->setReplaceOriginal(true);
        model->setOutputFolder(folder);
    }
    // The format is stored under the raw spelling TIFF, the same kind of exact spelling the reader
    // in the previous test accepts.
    EXPECT_EQ(preferences.stringValue(ImageConverterViewModel::targetFormatKey), QStringLiteral("TIFF"));
    auto model = makeModel();
    EXPECT_EQ(model->targetFormat(), ImageFormat::Tiff);
    EXPECT_FALSE(model->preserveMetadata());
    EXPECT_EQ(model->quality(), 42);
    EXPECT_TRUE(model->replaceOriginal());
    EXPECT_EQ(model->outputFolder(), folder);
    // currentSettings gathers the same five values into the ConversionSettings a job receives.
    const kv::ConversionSettings settings = model->currentSettings();
    EXPECT_EQ(settings.targetFormat, ImageFormat::Tiff);
    EXPECT_FALSE(settings.preserveMetadata);
    EXPECT_EQ(settings.quality, 42);
    EXPECT_TRUE(settings.replaceOriginal);
    EXPECT_EQ(settings.outputFolder, folder);
}

// addFiles filters the paths. A directory named folder.png, a text file, a missing path, and the
// HEIF and GIF files are skipped. ICO, SVG and TIFF files are listed even though their bytes are
// not real images, so for these the name is what counts.
TEST_F(ImageConverterViewModelTest, AddsTheConvertersTypesWithTheirFormats) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    writeFile(dir.filePath("icon.ico"), "not really an icon");
    writeFile(dir.filePath("drawing.svg"), "<svg xmlns='http://www.w3.org/2000/svg'/>");
    writeFile(dir.filePath("scan.tif"), "tiff bytes");
    writeFile(dir.filePath("photo.heif"), "heif bytes");
    writeFile(dir.filePath("anim.gif"), "GIF89a");
    writeFile(dir.filePath("notes.txt"), "text");
    auto model = makeModel();
    model->setTargetFormat(ImageFormat::Jpeg);
    model->addFiles({image("x.png"), dir.filePath("icon.ico"), dir.filePath("drawing.svg"), dir.filePath("scan.tif"),
                     dir.filePath("photo.heif"), dir.filePath("anim.gif"), dir.filePath("notes.txt"),
                     dir.filePath("folder.png"), dir.filePath("missing.png")});
    QStringList names;
    for (const FileItem& item : model->files())
        names << item.name;
    EXPECT_EQ(names, (QStringList{"x.png", "icon.ico", "drawing.svg", "scan.tif"}));
    const FileItem& first = model->files().at(0);
    // originalFormat comes from the file. targetFormat is copied from the model's format (JPEG
    // here) at the moment the file is added.
    EXPECT_EQ(first.originalFormat, QStringLiteral("PNG"));
    EXPECT_EQ(first.targetFormat, QStringLiteral("JPEG"));
    EXPECT_EQ(first.size, QFileInfo(dir.filePath("x.png")).size());
    // Stored before any job marks them.
    ASSERT_EQ(stored().size(), 4);
    EXPECT_EQ(stored().at(0).targetFormat, QStringLiteral("JPEG"));
    // Each listed file got a job. The test waits for all four calls and lets them finish before
    // the model goes away.
    ASSERT_TRUE(service->waitForCalls(4));
    finishJobs(*model, *service, 4);
}

// A camera's raw photo is a TIFF inside, but its name says raw: it is not taken as a TIFF. Where the name says nothing
// (no extension, or one no one knows), the content decides.
TEST_F(ImageConverterViewModelTest, CameraRawNamesAreNotTakenAsTiffs) {
    auto model = makeModel();
    // tiffsNamed writes TIFF content under each name. Of the raw-photo names plus scan and
    // scan.scan, only the last two are listed.
    model->addFiles(tiffsNamed(cameraRawNames + QStringList{"scan", "scan.scan"}));
    EXPECT_EQ(namesIn(*model), (QStringList{"scan", "scan.scan"}));
    ASSERT_TRUE(service->waitForCalls(2));
    finishJobs(*model, *service, 2);
}

// A job takes the settings in force when it is queued by addFiles. The format change made while it
// runs reaches neither the job nor the entry, whose targetFormat stays WebP.
TEST_F(ImageConverterViewModelTest, JobTakesTheSettingsOfItsStartAndWritesTheResultBack) {
    auto model = makeModel();
    model->setTargetFormat(ImageFormat::WebP);
    model->setQuality(70);
    model->setPreserveMetadata(false);
    model->addFiles({image("a.png")});
    ASSERT_TRUE(service->waitForCalls(1));
    QCoreApplication::processEvents(); // the start reaches the model
    // In memory the entry shows Processing, while the stored copy still says Pending: the start of
    // a job is not written to preferences.
    EXPECT_EQ(model->files().at(0).status.kind(), Kind::Processing);
    EXPECT_EQ(stored().at(0).status.kind(), Kind::Pending);
    model->setTargetFormat(ImageFormat::Bmp); // too late for the running job
    finishJobs(*model, *service, 1);

    // calls() records the path and settings of each conversion the service received, in order.
    const auto call = service->calls().at(0);
    EXPECT_EQ(call.path, dir.filePath("a.png"));
    EXPECT_EQ(call.settings.targetFormat, ImageFormat::WebP);
    EXPECT_EQ(call.settings.quality, 70);
    EXPECT_FALSE(call.settings.preserveMetadata);
    const FileItem& item = model->files().at(0);
    EXPECT_EQ(item.status, ProcessingStatus::completed());
    EXPECT_EQ(item.outputPath, dir.filePath("a.webp"));
    EXPECT_EQ(item.outputSize, 7);
    // A job never changes the entry's formats.
    EXPECT_EQ(item.targetFormat, QStringLiteral("WebP"));
    // The completed status and output path are written back to preferences as well as to the list.
    EXPECT_EQ(stored().at(0).status, ProcessingStatus::completed());
    EXPECT_EQ(stored().at(0).outputPath, dir.filePath("a.webp"));
}

// Three failure shapes become the entry's message. A throw gives the localized cannot-read text. A
// false success without error text gives the unknown-error text. A given error text is used as it
// is. None leaves an output path.
TEST_F(ImageConverterViewModelTest, FailuresBecomeTheEntrysMessage) {
    kv::ProcessingResult unsuccessful;
    unsuccessful.success = false;
    kv::ProcessingResult withMessage = unsuccessful;
    withMessage.error = QStringLiteral("no room");
    const struct {
        bool throws;
        std::optional<kv::ProcessingResult> result;
        QString message;
    } cases[] = {
        {true, std::nullopt, kv::L("error_cannot_read_image")},
        {false, unsuccessful, kv::L("error_unknown")},
        {false, withMessage, QStringLiteral("no room")},
    };
    for (const auto& c : cases) {
        // Each case builds its own service and preferences, so failing names, results and stored
        // lists never carry over between cases.
        auto gate = std::make_shared<GatedConversionService>();
        if (c.throws)
            gate->failingNames << QStringLiteral("a.png");
        gate->result = c.result;
        kv::MemoryPreferences fresh;
        ImageConverterViewModel model(fresh, gate);
        model.addFiles({image("a.png")});
        finishJobs(model, *gate, 1);
        EXPECT_EQ(model.files().at(0).status, ProcessingStatus::failed(c.message)) << c.message.toStdString();
        EXPECT_FALSE(model.files().at(0).outputPath);
    }
}

// Convert All walks the list in order, one conversion at a time, failed and completed entries
// included. It reads the settings at each entry's own start. For three entries batchProgress moves
// 0, 1/3, 2/3, 1.
TEST_F(ImageConverterViewModelTest, ConvertAllConvertsEveryEntryInOrderOneAtATime) {
    auto model = makeModel();
    service->failingNames << QStringLiteral("b.png");
    addAndFinish(*model, {image("a.png"), image("b.png"), image("c.png")});
    ASSERT_EQ(model->files().at(1).status.kind(), Kind::Failed);
    // Calls made by the first add are counted, so the checks below look only at the pass's own
    // calls.
    const qsizetype before = service->calls().size();

    ProgressRecorder progress(*model);
    QSignalSpy finished(model.get(), &ImageConverterViewModel::convertAllFinished);
    // convertAll raises the flag and emits the reset to 0 synchronously, before any conversion has
    // run.
    model->convertAll();
    EXPECT_TRUE(model->isConvertingAll());
    EXPECT_EQ(progress.values, (QList<double>{0.0}));

    // One conversion at a time: the second starts only once the first has been written back.
    ASSERT_TRUE(service->waitForCalls(before + 1));
    QCoreApplication::processEvents(); // the start reaches the model
    EXPECT_EQ(model->files().at(0).status.kind(), Kind::Processing);
    EXPECT_EQ(model->files().at(1).status.kind(), Kind::Failed);
    EXPECT_EQ(model->files().at(2).status.kind(), Kind::Completed);
    // This change is made while a converts. a keeps PNG, and c, whose conversion starts later,
    // gets JPEG.
    model->setTargetFormat(ImageFormat::Jpeg); // reaches the entries converted after this
    finishJobs(*model, *service, 1);
    // Progress counts written-back entries: 1 of 3 gives 1/3. b has not started yet.
    EXPECT_EQ(progress.values, (QList<double>{0.0, 1.0 / 3}));
    // The next one is queued as soon as the first has been written back.
    EXPECT_EQ(model->files().at(0).status, ProcessingStatus::completed());
    ASSERT_TRUE(service->waitForCalls(before + 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->files().at(1).status.kind(), Kind::Processing);

    finishJobs(*model, *service, 1);
    ASSERT_TRUE(service->waitForCalls(before + 3));
    finishJobs(*model, *service, 1);
    waitForPass(*model, finished);

    // mid(before) leaves only the pass's calls, which must be exactly one per entry.
    const auto calls = service->calls().mid(before);
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(QFileInfo(calls[0].path).fileName(), "a.png");
    EXPECT_EQ(QFileInfo(calls[1].path).fileName(), "b.png");
    EXPECT_EQ(QFileInfo(calls[2].path).fileName(), "c.png");
    EXPECT_EQ(calls[0].settings.targetFormat, ImageFormat::Png);
    EXPECT_EQ(calls[2].settings.targetFormat, ImageFormat::Jpeg);
    EXPECT_EQ(progress.values, (QList<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0}));
    EXPECT_EQ(model->files().at(0).status, ProcessingStatus::completed());
    EXPECT_EQ(model->files().at(1).status.kind(), Kind::Failed); // a failure does not stop the pass
    EXPECT_EQ(model->files().at(2).outputPath, dir.filePath("c.jpeg"));
    // Each entry names the format its last conversion wrote.
    EXPECT_EQ(model->files().at(0).targetFormat, QStringLiteral("PNG"));
    EXPECT_EQ(model->files().at(2).targetFormat, QStringLiteral("JPEG"));
    EXPECT_EQ(model->batchProgress(), 1.0);
    EXPECT_EQ(finished.size(), 1);
}

// On an empty list convertAll does nothing: no flag, no progress signal and no conversion.
TEST_F(ImageConverterViewModelTest, ConvertAllOnAnEmptyListDoesNothing) {
    auto model = makeModel();
    QSignalSpy progress(model.get(), &ImageConverterViewModel::batchProgressChanged);
    model->convertAll();
    EXPECT_FALSE(model->isConvertingAll());
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(service->calls().isEmpty());
}

// The pass works on the entries present at its start. b, removed midway, is skipped. d, added
// midway, gets only its own job. So a, c and d each reach the service once, and the pass still
// ends with progress at 1.0.
TEST_F(ImageConverterViewModelTest, ConvertAllWorksOnTheListAsItWasWhenItStarted) {
    auto model = makeModel();
    addAndFinish(*model, {image("a.png"), image("b.png"), image("c.png")});
    const qsizetype before = service->calls().size();
    const QUuid removed = model->files().at(1).id;
    QSignalSpy finished(model.get(), &ImageConverterViewModel::convertAllFinished);
    model->convertAll();
    ASSERT_TRUE(service->waitForCalls(before + 1));

    // Meanwhile: b leaves the list and d is added; d gets its own job and is not part of the pass.
    QList<FileItem> remaining = model->files();
    remaining.removeAt(1);
    // replaceAll sets the list to the entries without b while the pass is running a.
    model->fileList().replaceAll(remaining);
    model->addFiles({image("d.png")});
    ASSERT_TRUE(service->waitForCalls(before + 2));

    // open() lets every held conversion, and any later one, through, so both the pass and d's own
    // job can finish.
    service->open();
    waitForPass(*model, finished);
    // waitForDone plus processEvents makes sure d's own job has finished and its result has
    // reached the model before the checks.
    kv::jobPool().waitForDone();
    QCoreApplication::processEvents();

    QStringList called = service->calledNames().mid(before);
    EXPECT_EQ(called.size(), 3) << called.join(' ').toStdString();
    EXPECT_EQ(called.count("a.png"), 1);
    EXPECT_EQ(called.count("b.png"), 0);
    EXPECT_EQ(called.count("c.png"), 1);
    EXPECT_EQ(called.count("d.png"), 1);
    // a is converted before c because the pass follows list order.
    EXPECT_EQ(called.indexOf("a.png") < called.indexOf("c.png"), true);
    EXPECT_EQ(model->files().size(), 3);
    for (const FileItem& item : model->files()) {
        EXPECT_NE(item.id, removed);
        EXPECT_EQ(item.status, ProcessingStatus::completed()) << item.name.toStdString();
    }
    EXPECT_EQ(model->batchProgress(), 1.0);
}

// An entry whose own job is still running is skipped by the pass but still counts toward progress.
// With done and running listed, the pass makes a single call, for done, and progress goes 0, 0.5,
// 1.0.
TEST_F(ImageConverterViewModelTest, ConvertAllPassesOverEntriesWhoseOwnJobIsRunning) {
    auto model = makeModel();
    addAndFinish(*model, {image("done.png")});
    // hold keeps running.png's conversion from finishing until open() is called below.
    service->hold(QStringLiteral("running.png"));
    model->addFiles({image("running.png")});
    ASSERT_TRUE(service->waitForCalls(2));
    const QUuid running = model->files().at(1).id;
    ASSERT_TRUE(model->isJobRunning(running));

    ProgressRecorder progress(*model);
    QSignalSpy finished(model.get(), &ImageConverterViewModel::convertAllFinished);
    model->convertAll();
    // The third call is the pass's conversion of done.png. Calls one and two were the two files'
    // own jobs.
    ASSERT_TRUE(service->waitForCalls(3));
    // Pressed again while the pass runs: nothing new starts and the progress is not reset.
    model->convertAll();
    EXPECT_EQ(progress.values, (QList<double>{0.0}));

    finishJobs(*model, *service, 1);
    waitForPass(*model, finished);
    EXPECT_EQ(service->calledNames(), (QStringList{"done.png", "running.png", "done.png"}));
    EXPECT_EQ(progress.values, (QList<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(finished.size(), 1);
    // The pass is over, yet running.png's first job still runs: the pass never waited for it.
    EXPECT_TRUE(model->isJobRunning(running));

    service->open();
    QSignalSpy jobs(model.get(), &ImageConverterViewModel::jobFinished);
    ASSERT_TRUE(jobs.wait(kv::test::patienceMs));
    EXPECT_EQ(model->files().at(1).status, ProcessingStatus::completed());
    // Still three calls: running.png finished its original job and was never converted a second
    // time.
    EXPECT_EQ(service->calls().size(), 3);
}

// With replaceOriginal set, the pass leaves completed entries alone. Of done and broken, only
// broken is converted again, and progress still reaches 1.0.
TEST_F(ImageConverterViewModelTest, ConvertAllWithReplaceOriginalLeavesCompletedEntries) {
    auto model = makeModel();
    service->failingNames << QStringLiteral("broken.png");
    addAndFinish(*model, {image("done.png"), image("broken.png")});
    model->setReplaceOriginal(true);
    QSignalSpy finished(model.get(), &ImageConverterViewModel::convertAllFinished);
    model->convertAll();
    service->open();
    waitForPass(*model, finished);
    // mid(2) drops the two calls made by the initial add.
    EXPECT_EQ(service->calledNames().mid(2), (QStringList{"broken.png"}));
    EXPECT_EQ(model->batchProgress(), 1.0);
}

// clearFiles ends the pass at once: the flag drops, convertAllFinished fires and progress resets
// to 0. The conversion already running still finishes, but its result is dropped and no further
// entry starts.
TEST_F(ImageConverterViewModelTest, ClearingEndsThePassAndDropsResults) {
    auto model = makeModel();
    addAndFinish(*model, {image("a.png"), image("b.png")});
    QSignalSpy finished(model.get(), &ImageConverterViewModel::convertAllFinished);
    model->convertAll();
    ASSERT_TRUE(service->waitForCalls(3));
    model->clearFiles();
    EXPECT_FALSE(model->isConvertingAll());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(model->batchProgress(), 0);

    finishJobs(*model, *service, 1);
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(model->batchProgress(), 0);
    // Only the pass's first conversion ran after the two initial ones; b was never started.
    EXPECT_EQ(service->calls().size(), 3);
}

// Removing every entry by id is clearing: the pass ends and the progress is back to 0.
TEST_F(ImageConverterViewModelTest, RemovingEveryEntryEndsThePassAsClearingDoes) {
    auto model = makeModel();
    addAndFinish(*model, {image("a.png"), image("b.png")});
    model->convertAll();
    ASSERT_TRUE(service->waitForCalls(3));
    // Removing both entries by id leaves the list empty, which the model treats like clearFiles.
    model->removeFiles({model->files()[0].id, model->files()[1].id});
    EXPECT_FALSE(model->isConvertingAll());
    EXPECT_EQ(model->batchProgress(), 0);
    finishJobs(*model, *service, 1);
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// With oneWorker in scope, b's job waits behind a's. isJobRunning already counts b's queued job,
// but b's row stays Pending until jobStarted names it.
TEST_F(ImageConverterViewModelTest, EntriesWaitingForAWorkerShowPendingUntilTheirJobStarts) {
    OneWorkerPool oneWorker;
    auto model = makeModel();
    model->addFiles({image("a.png"), image("b.png")});
    ASSERT_TRUE(service->waitForCalls(1));
    QCoreApplication::processEvents(); // the start reaches the model
    EXPECT_EQ(model->files().at(0).status.kind(), Kind::Processing);
    EXPECT_EQ(model->files().at(1).status.kind(), Kind::Pending);
    EXPECT_TRUE(model->isJobRunning(model->files().at(1).id));

    QSignalSpy started(model.get(), &ImageConverterViewModel::jobStarted);
    // release(1) lets one held conversion (a's) end, freeing the worker for b.
    service->release(1);
    ASSERT_TRUE(started.wait(kv::test::patienceMs));
    // jobStarted carries the entry's id as its first argument.
    EXPECT_EQ(started.at(0).at(0).value<QUuid>(), model->files().at(1).id);
    EXPECT_EQ(model->files().at(0).status, ProcessingStatus::completed());
    EXPECT_EQ(model->files().at(1).status.kind(), Kind::Processing);
    finishJobs(*model, *service, 1);
}

// Jobs still queued for entries that have left the list never reach the service. All four jobs
// still emit jobFinished, but only a, which was running, is converted, and nothing is written back
// to the cleared list or the store.
TEST_F(ImageConverterViewModelTest, WaitingJobsOfEntriesThatLeftTheListNeverStart) {
    OneWorkerPool oneWorker;
    auto model = makeModel();
    QSignalSpy finished(model.get(), &ImageConverterViewModel::jobFinished);
    model->addFiles({image("a.png"), image("b.png"), image("c.png"), image("d.png")});
    QList<QUuid> ids;
    for (const FileItem& item : model->files())
        ids << item.id;
    ASSERT_TRUE(service->waitForCalls(1));
    // b's file goes and pruning drops it while its job waits; then the whole list is cleared while a runs.
    ASSERT_TRUE(QFile::remove(dir.filePath("b.png")));
    // removeNonExistentFiles drops entries whose source file no longer exists, here only b,
    // leaving three.
    model->removeNonExistentFiles();
    ASSERT_EQ(model->files().size(), 3);
    model->clearFiles();
    service->open();
    // Each wait returns after one or more new signals, so the loop runs until all four jobs have
    // reported.
    while (finished.size() < 4)
        ASSERT_TRUE(finished.wait(kv::test::patienceMs)) << "only " << finished.size() << " of 4 jobs were handled";
    kv::jobPool().waitForDone();
    // The running job finished; the three that waited were never run, and nothing came back to the list.
    EXPECT_EQ(service->calledNames(), (QStringList{"a.png"}));
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    for (const QUuid& id : ids)
        EXPECT_FALSE(model->isJobRunning(id));
}

// Rerunning a completed entry sets it back to Pending at once, and the entry stops offering its
// old output. If the rerun then fails, the old output does not come back.
TEST_F(ImageConverterViewModelTest, AnEntryRunAgainWaitsPendingAndOffersNoOldOutputMeanwhile) {
    OneWorkerPool oneWorker;
    auto model = makeModel();
    addAndFinish(*model, {image("a.png")});
    ASSERT_EQ(model->files().at(0).status, ProcessingStatus::completed());
    service->hold(QStringLiteral("blocker.png"));
    model->addFiles({image("blocker.png")}); // takes the only worker
    ASSERT_TRUE(service->waitForCalls(2));
    QSignalSpy passEnded(model.get(), &ImageConverterViewModel::convertAllFinished);
    // The blocker holds the only worker, so the pass's job for a is queued but not started.
    model->convertAll();
    // a waits behind the blocker: it is pending again, not completed with its old output.
    EXPECT_EQ(model->files().at(0).status.kind(), Kind::Pending);
    EXPECT_FALSE(model->files().at(0).currentOutput());
    // The rerun of a is made to fail, to check that its earlier output is not restored.
    service->failingNames << QStringLiteral("a.png");
    service->open();
    waitForPass(*model, passEnded);
    kv::jobPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->files().at(0).status.kind(), Kind::Failed);
    // The earlier output is no longer the entry's: a failed row offers nothing to preview or reveal.
    EXPECT_FALSE(model->files().at(0).currentOutput());
}

// On restore, entries stored as pending or processing take the current target format (HEIC here,
// replacing JPEG) and get a new job. A completed entry keeps its format and status even though its
// output file is missing. An entry whose source file is gone is dropped.
TEST_F(ImageConverterViewModelTest, RestoreRestartsPendingEntriesWithTheCurrentTarget) {
    preferences.setString(ImageConverterViewModel::targetFormatKey, QStringLiteral("HEIC"));
    FileItem pending = FileItem::forFile(image("pending.png"), 11);
    pending.targetFormat = QStringLiteral("JPEG");
    FileItem interrupted = FileItem::forFile(image("interrupted.png"), 11);
    interrupted.status = ProcessingStatus::processing(); // stored as pending
    FileItem completed = FileItem::forFile(image("done.png"), 11);
    completed.status = ProcessingStatus::completed();
    completed.targetFormat = QStringLiteral("JPEG");
    completed.outputPath = dir.filePath("gone.jpeg");
    FileItem gone = FileItem::forFile(dir.filePath("gone.png"), 11);
    storeList({pending, interrupted, completed, gone});

    auto model = makeModel();
    ASSERT_EQ(model->files().size(), 3);
    EXPECT_EQ(model->files().at(0).targetFormat, QStringLiteral("HEIC"));
    EXPECT_EQ(model->files().at(1).targetFormat, QStringLiteral("HEIC"));
    EXPECT_EQ(model->files().at(2).targetFormat, QStringLiteral("JPEG"));
    EXPECT_EQ(model->files().at(2).status, ProcessingStatus::completed());

    ASSERT_TRUE(service->waitForCalls(2));
    QStringList called = service->calledNames();
    called.sort();
    EXPECT_EQ(called, (QStringList{"interrupted.png", "pending.png"}));
    // Either restarted entry may be called first; both carry the HEIC format read from
    // preferences.
    EXPECT_EQ(service->calls().at(0).settings.targetFormat, ImageFormat::Heic);
    finishJobs(*model, *service, 2);
    EXPECT_EQ(service->calls().size(), 2);
    // The cleaned list of three entries is what remains stored after the restarted jobs finish.
    EXPECT_EQ(stored().size(), 3);
}

// A files list that cannot be parsed leaves the model empty, and the key is removed from
// preferences.
TEST_F(ImageConverterViewModelTest, UnreadableStoredListIsRemoved) {
    preferences.setBytes(ImageConverterViewModel::filesListKey, "not json");
    auto model = makeModel();
    EXPECT_TRUE(model->files().isEmpty());
    EXPECT_FALSE(preferences.contains(ImageConverterViewModel::filesListKey));
}

} // namespace
