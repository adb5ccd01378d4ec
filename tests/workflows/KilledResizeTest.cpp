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
        if (c.outputRemoved) {
            ASSERT_TRUE(QFile::remove(source + QStringLiteral(".resized.png")));
        }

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

// Killed while it made its set: the next start runs it again into the folder of its own, and the set is whole
// there, with no second set beside the half one. A folder it was only about to create is its own while empty;
// one with files in it, or one another entry's job claimed or was about to create too, is not, and is left as
// it is.
struct KilledSet {
    const char* what;
    bool claimed;              // the job had noted the folder as claimed, not only as about to be created
    const char* leftInFolder;  // what is in the folder at the restart (nullptr: nothing)
    enum { NoOther, OtherAboutToCreateIt, OtherClaimedIt } other; // the other entry's job and the same folder
    bool reused;
};

// Notes the set folder as the engine does, leaves it as the case says, then dies: its outcome never arrives.
class KilledWhileMakingItsSet : public kv::ResizeJobService {
public:
    explicit KilledWhileMakingItsSet(const KilledSet& c) : m_case(c) {}
    kv::ResizeResult process(const QString& sourcePath, const kv::ResizeSettings& settings) const override {
        const QString name = QFileInfo(sourcePath).completeBaseName();
        const QString folder = *settings.outputFolder + QStringLiteral("/logo-AppIcon.appiconset");
        if (name == QLatin1String("other")) { // the other entry's job that claimed the folder first
            if (m_case.other != KilledSet::NoOther)
                settings.setFolderNote(folder, m_case.other == KilledSet::OtherClaimedIt);
            throw kv::ResizeError(kv::ResizeError::Case::InvalidSize);
        }
        settings.setFolderNote(folder, false);
        EXPECT_TRUE(QDir().mkpath(folder));
        if (m_case.claimed)
            settings.setFolderNote(folder, true);
        if (m_case.leftInFolder)
            writeFile(folder + QLatin1Char('/') + QString::fromLatin1(m_case.leftInFolder), "half");
        throw kv::ResizeError(kv::ResizeError::Case::InvalidSize);
    }

private:
    KilledSet m_case;
};

TEST(KilledResize, ASetHalfMadeAtTheKillIsFinishedInItsOwnFolder) {
    const KilledSet cases[] = {
        {"claimed, one image written", true, "AppIcon-20pt@2x.png", KilledSet::NoOther, true},
        {"claimed, nothing written yet", true, nullptr, KilledSet::NoOther, true},
        {"created, not yet noted as claimed", false, nullptr, KilledSet::NoOther, true},
        {"about to be created, and someone's file is in it", false, "notes.txt", KilledSet::NoOther, false},
        {"about to be created, and another entry's job claimed it", false, nullptr, KilledSet::OtherClaimedIt, false},
        {"about to be created, as another entry's job was too", false, nullptr, KilledSet::OtherAboutToCreateIt,
         false},
    };
    for (const KilledSet& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        kv::MemoryPreferences preferences;
        const QString out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        const QString set = out + QStringLiteral("/logo-AppIcon.appiconset");
        auto model = std::make_unique<ImageResizeViewModel>(preferences, std::make_shared<KilledWhileMakingItsSet>(c));
        model->setSelectedPreset(kv::ResizePreset::IosAppIcon);
        model->setOutputFolder(out);
        QImage pixels(8, 8, QImage::Format_ARGB32);
        pixels.fill(Qt::red);
        ASSERT_TRUE(pixels.save(dir.filePath(QStringLiteral("other.png")), "PNG"));
        model->addFiles({dir.filePath(QStringLiteral("other.png")), logo(dir)});
        killAfterTheJobs(model);
        if (c.other != KilledSet::NoOther) { // only its own job runs again here
            ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("other.png"))));
        }

        auto restarted = std::make_unique<ImageResizeViewModel>(preferences); // the real engine
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
        const QString made = c.reused ? set : out + QStringLiteral("/logo 2-AppIcon.appiconset");
        EXPECT_TRUE(QFileInfo::exists(made + QStringLiteral("/Contents.json")));
        EXPECT_EQ(QFileInfo::exists(out + QStringLiteral("/logo 2-AppIcon.appiconset")), !c.reused);
        if (c.reused && c.leftInFolder) {
            EXPECT_NE(readFile(set + QLatin1Char('/') + QString::fromLatin1(c.leftInFolder)), "half") << "made whole";
        }
        if (!c.reused && c.leftInFolder) {
            EXPECT_EQ(readFile(set + QLatin1Char('/') + QString::fromLatin1(c.leftInFolder)), "half") << "left as it is";
        }
        const FileItem* entry = nullptr;
        for (const FileItem& item : restarted->files())
            if (item.name == QLatin1String("logo.png"))
                entry = &item;
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->status, ProcessingStatus::completed());
        ASSERT_TRUE(entry->outputPath);
        EXPECT_TRUE(entry->outputPath->startsWith(made + QLatin1Char('/'))) << entry->outputPath->toStdString();
        restarted.reset();
    }
}

} // namespace
