// SPDX-License-Identifier: MIT
// A file whose work brings the process down runs again once at the next start (a kill must lose nothing), but
// not for ever: its entry fails once two ends of the process in a row found its work under way. Ends of another
// kind (the job failed or finished, a quit stopped it) count nothing against the file.
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "support/TestFiles.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/StoredFileList.h"
#include "workflows/WorkflowTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace kv;
using kv::test::StoreKind;
using kv::test::storeKinds;
using Kind = ProcessingStatus::Kind;

namespace {

const QString key = QStringLiteral("converter_files_list");

// One process over the stored list, as a tool has it: restored at the start, saved as the tool saves.
struct Life {
    Life(Preferences& preferences) : list(preferences, key, FileListStore::Diagnostics::Quiet) {
        restored = list.restore();
        list.save();
    }
    FileListStore list;
    FileListStore::Restored restored;
};

// The events of an entry's story, one letter each:
//   B  a job of it begins its work (replacing its file when the case says so)
//   K  the process dies (a kill, a crash) and starts again
//   Q  the job is stopped by a quit, and the process starts again
//   F  the job finishes: its outputs noted, then the entry stored completed
//   X  the job fails: the entry stored failed
//   R  the entry is run again (Convert All): stored pending
struct Story {
    const char* events;
    bool replaces;
    Kind expected;
    bool runsAlone; // among the entries whose work the last end found under way
};

const Story stories[] = {
    {"", false, Kind::Pending, false},                // no note: as a list of an earlier version
    {"BK", false, Kind::Pending, true},               // one end: runs again, alone
    {"BK", true, Kind::Pending, true},
    {"BKBK", false, Kind::Failed, false},             // two ends in a row
    {"BKBK", true, Kind::Failed, false},
    {"BKK", false, Kind::Pending, true},              // the second life never began its work
    {"BKBFRBK", false, Kind::Pending, true},          // an end, a normal finish, an end
    {"BKBXRBK", false, Kind::Pending, true},          // an end, a failure, an end
    {"BKBQBK", false, Kind::Failed, false},           // a quit between two ends does not break the row
    {"BQBQBQ", false, Kind::Pending, false},          // quits only
    {"BKBF", false, Kind::Completed, false},
};

TEST(EndsUnderWay, CountedAcrossTheLivesOfTheProcess) {
    for (const StoreKind& kind : storeKinds) {
        for (const Story& story : stories) {
            SCOPED_TRACE(std::string(kind.name) + " " + story.events + (story.replaces ? " replacing" : ""));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("poison.png"));
            test::writeFile(path, "not really a picture");
            const std::unique_ptr<Preferences> preferences = kind.make(dir);
            const FileItem item = FileItem::forFile(path, 20);
            {
                FileListStore first(*preferences, key);
                first.append(item);
                first.save();
            }
            auto life = std::make_unique<Life>(*preferences);
            const auto notes = [&] {
                return life->list.jobNotes(item.id, story.replaces ? std::optional<QString>(path) : std::nullopt);
            };
            const auto store = [&](const std::function<void(FileItem&)>& change) {
                life->list.update(item.id, change);
                life->list.save();
            };
            for (const char event : std::string(story.events)) {
                switch (event) {
                case 'B': notes().beforeWork(); break;
                case 'K': life = std::make_unique<Life>(*preferences); break;
                case 'Q':
                    notes().ended();
                    life = std::make_unique<Life>(*preferences);
                    break;
                case 'F':
                    notes().finished(9, dir.filePath(QStringLiteral("poison.jpeg")));
                    store([](FileItem& entry) { entry.status = ProcessingStatus::completed(); });
                    break;
                case 'X':
                    notes().ended();
                    store([](FileItem& entry) { entry.status = ProcessingStatus::failed(QStringLiteral("No")); });
                    break;
                case 'R': store([](FileItem& entry) { entry.status = ProcessingStatus::pending(); }); break;
                }
            }
            life.reset();
            const Life last(*preferences); // what the next start finds
            const std::optional<FileItem> restored = last.list.item(item.id);
            ASSERT_TRUE(restored);
            EXPECT_EQ(restored->status.kind(), story.expected);
            EXPECT_EQ(last.restored.underWayAtLastEnd.contains(item.id), story.runsAlone);
            EXPECT_EQ(last.restored.pending.size(), story.expected == Kind::Pending ? 1 : 0);
            if (story.expected == Kind::Failed)
                EXPECT_EQ(restored->status.errorMessage(),
                          L("error_stopped_twice_while_working").arg(QStringLiteral("poison.png")));
        }
    }
}

// After the process died with three entries under way, they run again one at a time, before the one that was
// only waiting: should one of them bring the process down again, it alone is under way then.
class RestoredAfterAnEnd : public kv::test::WorkflowModelTest<ImageConverterViewModel, kv::test::GatedConversionService> {};

TEST_F(RestoredAfterAnEnd, EntriesUnderWayRunAloneFirstAndOneThatEndedTwiceFails) {
    QList<FileItem> items;
    for (const char* name : {"a.png", "b.png", "twice.png", "waiting.png"})
        items << FileItem::forFile(image(QString::fromLatin1(name)), 10);
    storeList(items);
    {
        FileListStore died(preferences, ImageConverterViewModel::filesListKey, FileListStore::Diagnostics::Quiet);
        died.restore();
        died.save();
        for (int i = 0; i < 3; ++i) // the last end found these under way; "twice" was under way at the one before too
            died.jobNotes(items[i].id, std::nullopt).beforeWork();
    }
    {
        FileListStore died(preferences, ImageConverterViewModel::filesListKey, FileListStore::Diagnostics::Quiet);
        died.restore();
        died.save();
        died.jobNotes(items[2].id, std::nullopt).beforeWork();
    }

    const std::unique_ptr<ImageConverterViewModel> model = makeModel();
    const auto running = [&] {
        QStringList names;
        for (const FileItem& item : items)
            if (model->isJobRunning(item.id))
                names << item.name;
        return names;
    };
    const FileItem twice = *model->fileList().item(items[2].id);
    EXPECT_EQ(twice.status, ProcessingStatus::failed(L("error_stopped_twice_while_working").arg("twice.png")));
    EXPECT_EQ(test::storedFiles(preferences, ImageConverterViewModel::filesListKey)[2].status, twice.status);

    EXPECT_EQ(running(), QStringList{"a.png"});
    finishJobs(*model, *service, 1);
    EXPECT_EQ(running(), QStringList{"b.png"});
    finishJobs(*model, *service, 1);
    EXPECT_EQ(running(), QStringList{"waiting.png"});
    finishJobs(*model, *service, 1);
    EXPECT_EQ(service->calledNames(), (QStringList{"a.png", "b.png", "waiting.png"}));
    for (const int done : {0, 1, 3})
        EXPECT_EQ(model->files()[done].status, ProcessingStatus::completed()) << done;
}

// The real thing: a file that crashes the process whenever it is worked on. The tool opens, crashes; opens again,
// crashes again; and at the third start the file fails with its reason while the others are converted.
TEST(EndsUnderWay, AFileThatCrashesTheProcessStopsItTwiceAtMost) {
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Kestrovane.conf"));
    QList<FileItem> items;
    for (const char* name : {"a.png", "poison.png", "b.png", "c.png"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        test::writeFile(path, "pixels");
        items << FileItem::forFile(path, 6);
    }
    {
        SettingsPreferences preferences(settings);
        FileListStore list(preferences, ImageConverterViewModel::filesListKey, FileListStore::Diagnostics::Quiet);
        list.replaceAll(items);
        list.save();
    }
    QList<QProcess::ExitStatus> ends;
    for (int start = 0; start < 4; ++start) {
        QProcess child;
        child.start(QStringLiteral(KV_CONVERTER_START_CHILD), {settings});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForFinished(120000));
        ends << child.exitStatus();
        if (child.exitStatus() == QProcess::NormalExit) {
            EXPECT_TRUE(child.readAllStandardError().contains("done"));
            break;
        }
        EXPECT_EQ(child.exitCode(), SIGSEGV);
    }
    EXPECT_EQ(ends, (QList<QProcess::ExitStatus>{QProcess::CrashExit, QProcess::CrashExit, QProcess::NormalExit}));

    SettingsPreferences preferences(settings);
    const QList<FileItem> stored = test::storedFiles(preferences, ImageConverterViewModel::filesListKey);
    ASSERT_EQ(stored.size(), 4);
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(stored[i].status, ProcessingStatus::completed()) << i;
        EXPECT_TRUE(QFile::exists(items[i].path + QStringLiteral(".converted"))) << i;
    }
    EXPECT_EQ(stored[1].status, ProcessingStatus::failed(L("error_stopped_twice_while_working").arg("poison.png")));
}

} // namespace
