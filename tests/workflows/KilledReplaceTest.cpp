// SPDX-License-Identifier: MIT
// A process killed after a job replaced the user's file and before the main thread stored the job's outcome:
// the next start must find the entry done, never process the file a second time. The kill is played by
// destroying the model while the outcomes of finished jobs still wait in its event queue: they are never
// delivered, exactly as after a kill, and a new model restores from what was stored.
#include "engine/compression/CompressionService.h"
#include "platform/JobPool.h"
#include "platform/ListJournal.h"
#include "platform/PathBytes.h"
#include "platform/Preferences.h"
#include "platform/SafeWrite.h"
#include "platform/UserFiles.h"
#include "platform/UuidText.h"
#include "support/TestFiles.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/StoredFileList.h"
#include "workflows/WorkflowTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using kv::FileItem;
using kv::ProcessingStatus;
using namespace kv::test;
using Kind = ProcessingStatus::Kind;

namespace {

// Records the files it is called for (on the workers) and lets the test say what each call does on disk.
class CallLog {
public:
    void add(const QString& path) {
        std::lock_guard lock(m_mutex);
        m_names << QFileInfo(path).fileName();
    }
    QStringList takeNames() {
        std::lock_guard lock(m_mutex);
        QStringList names = std::exchange(m_names, {});
        names.sort();
        return names;
    }

private:
    std::mutex m_mutex;
    QStringList m_names;
};

// Compresses "over the original" as the engine does: the result noted, then a new file renamed over the old one,
// or, for a file named keep.*, nothing written because the result was not smaller. Where the file's name says the
// kill came, the job never gets to its end (and so to noting what it made): "died-after-replace.*" once the new
// file is in place, "died-before-replace.*" once its result was noted and before it took the place,
// "died-before-write.*" before anything was written.
class ReplacingCompression : public kv::CompressionService, public CallLog {
public:
    kv::ProcessingResult compress(const QString& path, const kv::CompressionSettings& settings) const override {
        const_cast<ReplacingCompression*>(this)->add(path);
        EXPECT_TRUE(settings.replaceOriginal);
        const QString name = QFileInfo(path).fileName();
        if (name.startsWith(QLatin1String("died-before-write.")))
            throw kv::CompressionError(kv::CompressionError::Case::CannotReadImage);
        if (!name.startsWith(QLatin1String("keep."))) {
            EXPECT_TRUE(settings.beforePlacing);
            settings.beforePlacing(kv::userfiles::contentNote("smaller"));
            if (name.startsWith(QLatin1String("died-before-replace.")))
                throw kv::CompressionError(kv::CompressionError::Case::CannotReadImage);
            kv::SafeWrite().writeReplacing(path, "smaller");
        }
        if (name.startsWith(QLatin1String("died-after-replace.")))
            throw kv::CompressionError(kv::CompressionError::Case::CannotReadImage);
        return kv::ProcessingResult::forWrittenFile(path);
    }
};

// Converts to JPEG over the original as the engine does (the new file placed beside it, then the input
// removed), stopping where the file's name says the kill came: "placed-*" before the input went, "untouched-*"
// before anything was written.
class ReplacingConversion : public kv::ConversionJobService, public CallLog {
public:
    kv::ProcessingResult convert(const QString& path, const kv::ConversionSettings& settings) const override {
        const_cast<ReplacingConversion*>(this)->add(path);
        const QString name = QFileInfo(path).fileName();
        const QString output = replacingOutputPath(path, settings);
        if (name.startsWith(QLatin1String("untouched-")))
            return {};
        settings.beforePlacing(kv::userfiles::contentNote("converted"));
        kv::SafeWrite().writeNew(output, "converted");
        if (!name.startsWith(QLatin1String("placed-")))
            ::unlink(kv::pathBytes(path).constData());
        return kv::ProcessingResult::forWrittenFile(output);
    }
    QString replacingOutputPath(const QString& path, const kv::ConversionSettings& settings) const override {
        const QFileInfo info(path);
        return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.')
               + kv::fileExtension(settings.targetFormat);
    }
    QString detectFormat(const QString& path) const override { return QFileInfo(path).suffix().toUpper(); }
};

// The user's files of these names in `dir`.
QStringList originals(const QTemporaryDir& dir, std::initializer_list<const char*> names) {
    QStringList paths;
    for (const char* name : names) {
        paths << dir.filePath(QString::fromLatin1(name));
        writeFile(paths.last(), "the user's original");
    }
    return paths;
}

const FileItem* entryNamed(const QList<FileItem>& items, const QString& name) {
    for (const FileItem& item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

TEST(KilledReplace, ACompressedOriginalIsFoundDoneAndNotCompressedAgain) {
    for (const StoreKind& kind : storeKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
        const auto service = std::make_shared<ReplacingCompression>();
        const QStringList paths =
            originals(dir, {"a.jpg", "b.png", "died-after-replace.png", "keep.jpg", "died-before-write.jpg"});
        auto model = std::make_unique<kv::ImageCompressViewModel>(*preferences, service);
        model->setReplaceOriginal(true);
        model->addFiles(paths);
        killAfterTheJobs(model);
        EXPECT_EQ(service->takeNames(),
                  (QStringList{"a.jpg", "b.png", "died-after-replace.png", "died-before-write.jpg", "keep.jpg"}));
        EXPECT_EQ(readFile(paths[0]), "smaller");
        for (const FileItem& item : storedFiles(*preferences, kv::ImageCompressViewModel::filesListKey))
            ASSERT_EQ(item.status.kind(), Kind::Pending) << "the outcomes were never stored: " << item.name.toStdString();

        auto restarted = std::make_unique<kv::ImageCompressViewModel>(*preferences, service);
        // Replaced, whether or not the job got to its end; and the one whose result was not smaller got to its end.
        for (const auto& [name, size] : {std::pair{"a.jpg", 7}, {"b.png", 7}, {"died-after-replace.png", 7}, {"keep.jpg", 19}}) {
            SCOPED_TRACE(name);
            const FileItem* entry = entryNamed(restarted->files(), QString::fromLatin1(name));
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->status, ProcessingStatus::completed());
            EXPECT_EQ(entry->outputPath, entry->path);
            EXPECT_EQ(entry->outputSize, size);
        }
        // Nothing was written for it: its file is as it was, so running it again costs nothing and loses nothing.
        const FileItem* untouched = entryNamed(restarted->files(), QStringLiteral("died-before-write.jpg"));
        ASSERT_TRUE(untouched);
        EXPECT_NE(untouched->status, ProcessingStatus::completed());
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(service->takeNames(), QStringList{"died-before-write.jpg"}) << "only the file never replaced runs again";
        EXPECT_EQ(readFile(paths[0]), "smaller");
        EXPECT_EQ(readFile(paths[3]), "the user's original");

        // What the restart found is what the next one finds, and the notes are gone with their entries' outcomes.
        const kv::StoredFileList::Reading again = kv::StoredFileList(*preferences, kv::ImageCompressViewModel::filesListKey).read();
        EXPECT_EQ(kv::encodeFileList(again.items), kv::encodeFileList(restarted->files()));
        EXPECT_TRUE(again.replacements.isEmpty());
        EXPECT_TRUE(again.finished.isEmpty());
        restarted.reset();
    }
}

TEST(KilledReplace, AConversionOverTheOriginalIsFoundWhereverTheKillCame) {
    for (const StoreKind& kind : storeKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
        const auto service = std::make_shared<ReplacingConversion>();
        const QStringList paths = originals(dir, {"done.png", "placed-b.png", "untouched-c.png", "taken.png"});
        // The user's own file already has the name the conversion of taken.png would take.
        writeFile(dir.filePath(QStringLiteral("taken.jpeg")), "the user's own JPEG");

        auto model = std::make_unique<kv::ImageConverterViewModel>(*preferences, service);
        model->setTargetFormat(kv::ImageFormat::Jpeg);
        model->setReplaceOriginal(true);
        model->addFiles(paths);
        killAfterTheJobs(model);
        EXPECT_EQ(service->takeNames(), (QStringList{"done.png", "placed-b.png", "taken.png", "untouched-c.png"}));

        auto restarted = std::make_unique<kv::ImageConverterViewModel>(*preferences, service);
        // Its input went with the replace: the entry goes, as a finished replace's does at a start.
        EXPECT_FALSE(entryNamed(restarted->files(), QStringLiteral("done.png")));
        // Killed between placing the new file and removing the input: done, and the input is left alone.
        const FileItem* placed = entryNamed(restarted->files(), QStringLiteral("placed-b.png"));
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->status, ProcessingStatus::completed());
        EXPECT_EQ(placed->outputPath, dir.filePath(QStringLiteral("placed-b.jpeg")));
        EXPECT_EQ(placed->outputSize, 9);
        EXPECT_EQ(readFile(paths[1]), "the user's original");
        // Killed before anything was written, or the name held the user's own file all along: not done.
        for (const char* name : {"untouched-c.png", "taken.png"}) {
            const FileItem* entry = entryNamed(restarted->files(), QString::fromLatin1(name));
            ASSERT_TRUE(entry) << name;
            EXPECT_NE(entry->status, ProcessingStatus::completed()) << name;
        }
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(service->takeNames(), (QStringList{"taken.png", "untouched-c.png"}));
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("taken.jpeg"))), "the user's own JPEG");
        restarted.reset();
    }
}

// What happened to the file between the kill and the start decides: the result the job noted is found in place
// (whatever its permissions now) and the entry is done; anything else there, a save over the result or the
// original still as it was, given another mode or not, runs again, and nothing is taken for done that was not.
TEST(KilledReplace, AStartTellsItsResultFromAnythingElseAtThePath) {
    const auto chmod600 = [](const QString& path) { ASSERT_EQ(::chmod(kv::pathBytes(path).constData(), 0600), 0); };
    const struct {
        const char* name;
        std::function<void(const QString& path)> sinceTheKill;
        bool done;
        QByteArray left; // what the file holds once the entry was found done, or ran again
    } cases[] = {
        {"died-after-replace.png", [](const QString&) {}, true, "smaller"},
        {"died-after-replace.jpg", chmod600, true, "smaller"},
        {"died-after-replace.webp", [](const QString& path) { writeFile(path, "the user's new save"); }, false,
         "smaller"},
        // Run again, they stop at the same point: the original stays.
        {"died-before-replace.jpg", chmod600, false, "the user's original"},
        {"died-before-replace.png", [](const QString&) {}, false, "the user's original"},
    };
    for (const StoreKind& kind : storeKinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const std::unique_ptr<kv::Preferences> preferences = kind.make(dir);
        const auto service = std::make_shared<ReplacingCompression>();
        QStringList paths;
        for (const auto& c : cases)
            paths << originals(dir, {c.name});
        auto model = std::make_unique<kv::ImageCompressViewModel>(*preferences, service);
        model->setReplaceOriginal(true);
        model->addFiles(paths);
        killAfterTheJobs(model);
        service->takeNames();
        for (qsizetype i = 0; i < paths.size(); ++i)
            cases[i].sinceTheKill(paths[i]);

        auto restarted = std::make_unique<kv::ImageCompressViewModel>(*preferences, service);
        QStringList ranAgain;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const FileItem* entry = entryNamed(restarted->files(), QString::fromLatin1(c.name));
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->status == ProcessingStatus::completed(), c.done);
            if (!c.done)
                ranAgain << QString::fromLatin1(c.name);
        }
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
        ranAgain.sort();
        EXPECT_EQ(service->takeNames(), ranAgain);
        for (qsizetype i = 0; i < paths.size(); ++i)
            EXPECT_EQ(readFile(paths[i]), cases[i].left) << cases[i].name;
        restarted.reset();
    }
}

// A note an earlier version wrote before it replaced a file said what was there by its times; it cannot tell the
// job's result from a file saved there since. Such an entry runs again rather than count as done.
TEST(KilledReplace, AnEarlierVersionsNoteRunsTheEntryAgain) {
    QTemporaryDir dir;
    kv::MemoryPreferences preferences;
    preferences.setBool(QString::fromLatin1(kv::ImageCompressViewModel::replaceOriginalKey), true);
    const QString path = originals(dir, {"photo.jpg"}).first();
    FileItem item = FileItem::forFile(path, 19);
    struct stat info {};
    ASSERT_EQ(::stat(kv::pathBytes(path).constData(), &info), 0);
    // Noted before the original was replaced by another file: by the old rule, replaced and done.
    const QByteArray before = QByteArray::number(quint64(info.st_dev)) + ':'
                              + QByteArray::number(quint64(info.st_ino) + 1) + ":19:1.0:1.0";
    preferences.setJournalBytes(kv::ImageCompressViewModel::filesListKey,
                                kv::journalformat::header()
                                    + kv::journalformat::frame(
                                        {{'L', kv::encodeFileList({item})},
                                         {'R', kv::uuidText(item.id).toLatin1() + ' ' + before + ' '
                                                   + kv::pathBytes(path)}}));
    const auto service = std::make_shared<ReplacingCompression>();
    auto restarted = std::make_unique<kv::ImageCompressViewModel>(preferences, service);
    ASSERT_EQ(restarted->files().size(), 1);
    EXPECT_NE(restarted->files()[0].status, ProcessingStatus::completed());
    kv::jobPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(service->takeNames(), QStringList{"photo.jpg"});
    restarted.reset();
}

} // namespace
