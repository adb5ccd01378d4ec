// SPDX-License-Identifier: MIT
// A process killed after a resize job made its set and before the main thread stored the job's outcome: the
// next start finds the entry done and does not make the set a second time (beside the first, under another
// name). A job whose outputs are not all there is never taken as done.
#include "platform/JobPool.h"
#include "platform/Preferences.h"
#include "support/TestFiles.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/StoredFileList.h"
#include "workflows/WorkflowTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using kv::FileItem;
using kv::ImageResizeViewModel;
using kv::ProcessingStatus;
using namespace kv::test;
using Kind = ProcessingStatus::Kind;

namespace {

QString logo(const QTemporaryDir& dir) {
    QImage pixels(64, 64, QImage::Format_ARGB32);
    pixels.fill(QColor(30, 120, 200));
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    EXPECT_TRUE(pixels.save(path, "PNG"));
    return path;
}

// Every file under `folder` with the moment it was last written (to the nanosecond): a file made again shows.
QMap<QString, qint64> filesWithTimes(const QString& folder) {
    QMap<QString, qint64> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        files.insert(QDir(folder).relativeFilePath(path), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
    }
    return files;
}

TEST(KilledResize, AnIconSetMadeBeforeTheKillIsFoundDoneAndNotMadeAgain) {
    for (const StoreKind& kind : storeKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
        const QString out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        auto model = std::make_unique<ImageResizeViewModel>(*preferences); // the real engine
        model->setSelectedPreset(kv::ResizePreset::IosAppIcon);
        model->setOutputFolder(out);
        model->addFiles({logo(dir)});
        killAfterTheJobs(model);
        const QMap<QString, qint64> made = filesWithTimes(out);
        ASSERT_GT(made.size(), 5) << "the set was made";
        ASSERT_EQ(storedFiles(*preferences, ImageResizeViewModel::filesListKey).value(0).status.kind(), Kind::Pending)
            << "the outcome was never stored";

        auto restarted = std::make_unique<ImageResizeViewModel>(*preferences);
        ASSERT_EQ(restarted->files().size(), 1);
        const FileItem entry = restarted->files()[0];
        EXPECT_EQ(entry.status, ProcessingStatus::completed());
        ASSERT_TRUE(entry.outputPath);
        EXPECT_TRUE(made.contains(QDir(out).relativeFilePath(*entry.outputPath))) << entry.outputPath->toStdString();
        qint64 imageBytes = 0; // the images of the set, as a finished job counts them
        for (const QString& name : made.keys()) {
            if (name.endsWith(QLatin1String(".png")))
                imageBytes += QFileInfo(QDir(out).filePath(name)).size();
        }
        EXPECT_EQ(entry.outputSize, imageBytes);
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(filesWithTimes(out), made) << "nothing was made again, and no second set beside the first";
        EXPECT_EQ(storedFiles(*preferences, ImageResizeViewModel::filesListKey).value(0).status, ProcessingStatus::completed());
        restarted.reset();
    }
}

// Outputs that are gone by the next start, or a job that wrote part of its set and then failed: not done, so
// the entry runs again.
TEST(KilledResize, AJobWhoseOutputsAreNotAllThereRunsAgain) {
    const struct Case {
        const char* what;
        bool fails;
        bool outputRemoved;
    } cases[] = {
        {"made, then removed before the start", false, true},
        {"wrote part, then failed", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        kv::MemoryPreferences preferences;
        const auto service = std::make_shared<GatedResizeService>();
        service->writes = GatedResizeService::Writes::BeforeGate;
        if (c.fails)
            service->throwCase = kv::ResizeError::Case::InvalidSize;
        service->open();
        auto model = std::make_unique<ImageResizeViewModel>(preferences, service);
        const QString source = logo(dir);
        model->addFiles({source});
        killAfterTheJobs(model);
        ASSERT_TRUE(QFileInfo::exists(source + QStringLiteral(".resized.png")));
        if (c.outputRemoved)
            ASSERT_TRUE(QFile::remove(source + QStringLiteral(".resized.png")));

        service->throwCase.reset();
        auto restarted = std::make_unique<ImageResizeViewModel>(preferences, service);
        ASSERT_EQ(restarted->files().size(), 1);
        EXPECT_NE(restarted->files()[0].status, ProcessingStatus::completed());
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(service->calls().size(), 2) << "it runs again";
        EXPECT_EQ(restarted->files()[0].status, ProcessingStatus::completed());
        restarted.reset();
    }
}

// Killed while it wrote its set into the folder it claimed: the next start runs it again into that folder, and
// the set is whole there, with no second set beside the half one.
class HalfWrittenSet : public kv::ResizeJobService {
public:
    kv::ResizeResult process(const QString& sourcePath, const kv::ResizeSettings& settings) const override {
        const QString folder = *settings.outputFolder + QStringLiteral("/logo-AppIcon.appiconset");
        EXPECT_TRUE(QDir().mkpath(folder));
        settings.claimedFolder(folder);
        writeFile(folder + QStringLiteral("/AppIcon-20pt@2x.png"), "half");
        throw kv::ResizeError(kv::ResizeError::Case::InvalidSize); // the kill: its outcome never arrives anyway
        Q_UNUSED(sourcePath);
    }
};

TEST(KilledResize, ASetHalfWrittenAtTheKillIsFinishedInItsOwnFolder) {
    QTemporaryDir dir;
    kv::MemoryPreferences preferences;
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    auto model = std::make_unique<ImageResizeViewModel>(preferences, std::make_shared<HalfWrittenSet>());
    model->setSelectedPreset(kv::ResizePreset::IosAppIcon);
    model->setOutputFolder(out);
    model->addFiles({logo(dir)});
    killAfterTheJobs(model);

    auto restarted = std::make_unique<ImageResizeViewModel>(preferences); // the real engine
    kv::jobPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"logo-AppIcon.appiconset"});
    const QString set = out + QStringLiteral("/logo-AppIcon.appiconset");
    EXPECT_TRUE(QFileInfo::exists(set + QStringLiteral("/Contents.json")));
    EXPECT_NE(readFile(set + QStringLiteral("/AppIcon-20pt@2x.png")), "half") << "the half set is made whole";
    ASSERT_EQ(restarted->files().size(), 1);
    EXPECT_EQ(restarted->files()[0].status, ProcessingStatus::completed());
    ASSERT_TRUE(restarted->files()[0].outputPath);
    EXPECT_TRUE(restarted->files()[0].outputPath->startsWith(set + QLatin1Char('/'))) << restarted->files()[0].outputPath->toStdString();
    restarted.reset();
}

} // namespace
