// SPDX-License-Identifier: MIT
// A file whose work crashes the process runs again once at the next start (a crash must lose nothing), first and
// alone, but not for ever: its entry fails once two crashes in a row came while its work was under way. Ends of
// any other kind (a kill, a closed terminal, a lost display, a quit, a power cut; the job failed or finished)
// count nothing against the file.
#include "platform/CrashRecord.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/UuidText.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/StoredFileList.h"
#include "workflows/WorkflowTestSupport.h"

#include <QFile>
#include <QFileInfo>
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

// The runs of the process in one test: each start is a new run, and the runs that crashed are recorded so.
class Runs {
public:
    Runs() { crashes::startRunForTests(); }
    ~Runs() { crashes::startRunForTests(); }
    // This run crashes (or not: it is killed, hung up, loses its display or its power) and the process starts again.
    void end(bool crashed) {
        if (crashed)
            m_crashed.insert(crashes::thisRun());
        crashes::startRunForTests(m_crashed);
    }

private:
    QSet<crashes::Run> m_crashed;
};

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
//   C  the process crashes while its run has the work under way (or not), and starts again
//   K  the process ends without a crash (a kill, SIGHUP, a lost display, a power cut) and starts again
//   Q  the job is stopped by a quit, and the process starts again
//   F  the job finishes: its outputs noted, then the entry stored completed
//   X  the job fails: the entry stored failed
//   R  the entry is run again (Convert All): stored pending
struct Story {
    const char* events;
    bool replaces;
    Kind expected;
    bool runsAlone; // among the entries whose work was under way at a crash
};

const Story stories[] = {
    {"", false, Kind::Pending, false},        // no note: as a list of an earlier version
    {"BC", false, Kind::Pending, true},       // one crash: runs again, alone
    {"BC", true, Kind::Pending, true},
    {"BCBC", false, Kind::Failed, false},     // two crashes in a row
    {"BCBC", true, Kind::Failed, false},
    {"BK", false, Kind::Pending, false},      // a kill counts nothing
    {"BKBK", false, Kind::Pending, false},    // nor do two
    {"BKBKBKBK", true, Kind::Pending, false},
    {"BCBK", false, Kind::Pending, true},      // a kill after a crash neither counts nor resets
    {"BKBCBK", false, Kind::Pending, true},    // kill, crash, kill: one crash
    {"BCBKBC", false, Kind::Failed, false},    // crash, kill, crash: two in a row
    {"BCC", false, Kind::Pending, true},       // waiting its turn at the second crash: not under way then
    {"BCKC", false, Kind::Pending, true},
    {"BCBFRBC", false, Kind::Pending, true},   // a crash, a normal finish, a crash
    {"BCBXRBC", false, Kind::Pending, true},   // a crash, a failure, a crash
    {"BCBQBC", false, Kind::Failed, false},    // a quit between two crashes does not break the row
    {"BQBQBQ", false, Kind::Pending, false},   // quits only
    {"BCBQ", false, Kind::Pending, true},
    {"BCBF", false, Kind::Completed, false},
};

TEST(CrashesUnderWay, CountedAcrossTheRunsOfTheProcess) {
    for (const StoreKind& kind : storeKinds) {
        for (const Story& story : stories) {
            SCOPED_TRACE(std::string(kind.name) + " " + story.events + (story.replaces ? " replacing" : ""));
            Runs runs;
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
            const auto startAgain = [&](bool crashed) {
                life.reset();
                runs.end(crashed);
                life = std::make_unique<Life>(*preferences);
            };
            for (const char event : std::string(story.events)) {
                switch (event) {
                case 'B': notes().beforeWork(); break;
                case 'C': startAgain(true); break;
                case 'K': startAgain(false); break;
                case 'Q':
                    notes().ended();
                    startAgain(false);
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
            runs.end(false);
            const Life last(*preferences); // what the next start finds
            const std::optional<FileItem> restored = last.list.item(item.id);
            ASSERT_TRUE(restored);
            EXPECT_EQ(restored->status.kind(), story.expected);
            EXPECT_EQ(last.restored.underWayAtACrash.contains(item.id), story.runsAlone);
            EXPECT_EQ(last.restored.pending.size(), story.expected == Kind::Pending ? 1 : 0);
            if (story.expected == Kind::Failed) {
                EXPECT_EQ(restored->status.errorMessage(),
                          L("error_stopped_twice_while_working").arg(QStringLiteral("poison.png")));
            }
        }
    }
}

// A run note of an earlier version named no run, and counted every end of the process, kills too: it counts
// nothing, even where that version would have failed the entry, and the list reads on.
TEST(CrashesUnderWay, ANoteOfAnEarlierVersionCountsNothing) {
    for (const QByteArray& earlier : {QByteArray("-1"), QByteArray("-2"), QByteArray("-3")}) {
        SCOPED_TRACE(earlier.constData());
        Runs runs;
        MemoryPreferences preferences;
        const FileItem item = FileItem::forFile(QStringLiteral("/nowhere/poison.png"), 20);
        {
            FileListStore first(preferences, key);
            first.append(item);
            first.save();
        }
        const std::unique_ptr<ListJournal> journal = preferences.listJournal(key);
        ASSERT_TRUE(journal->readEach([](const JournalRecord&) {}));
        ASSERT_TRUE(journal->append({{'F', uuidText(item.id).toLatin1() + ' ' + earlier + ' '}}));
        FileListStore list(preferences, key, FileListStore::Diagnostics::Quiet);
        const FileListStore::Restored restored = list.restore();
        EXPECT_EQ(restored.storedCount, 1);
        EXPECT_TRUE(restored.underWayAtACrash.isEmpty());
        EXPECT_EQ(restored.failedForCrashes, 0);
    }
}

class RestoredAfterACrash
    : public kv::test::WorkflowModelTest<ImageConverterViewModel, kv::test::GatedConversionService> {
protected:
    // The names of the listed entries whose jobs wait for a worker or run.
    QStringList running(const ImageConverterViewModel& model) const {
        QStringList names;
        for (const FileItem& item : model.files())
            if (model.isJobRunning(item.id))
                names << item.name;
        return names;
    }
    // A start of the process over the stored list whose run notes these entries' work under way, then crashes.
    void crashWhileUnderWay(const QList<FileItem>& underWay) {
        FileListStore died(preferences, ImageConverterViewModel::filesListKey, FileListStore::Diagnostics::Quiet);
        died.restore();
        died.save();
        for (const FileItem& item : underWay)
            died.jobNotes(item.id, std::nullopt).beforeWork();
        runs.end(true);
    }
    Runs runs;
};

// After a crash with three entries under way, they run again one at a time, before the one that was only waiting
// and a file added meanwhile: should one of them crash the process again, it alone is under way then. One that was
// under way at the crash before too fails.
TEST_F(RestoredAfterACrash, EntriesUnderWayRunAloneFirstAndOneThatCrashedTwiceFails) {
    QList<FileItem> items;
    for (const char* name : {"a.png", "b.png", "twice.png", "waiting.png"})
        items << FileItem::forFile(image(QString::fromLatin1(name)), 10);
    storeList(items);
    crashWhileUnderWay({items[2]});
    crashWhileUnderWay({items[0], items[1], items[2]});

    const std::unique_ptr<ImageConverterViewModel> model = makeModel();
    const FileItem twice = *model->fileList().item(items[2].id);
    EXPECT_EQ(twice.status, ProcessingStatus::failed(L("error_stopped_twice_while_working").arg("twice.png")));
    EXPECT_EQ(test::storedFiles(preferences, ImageConverterViewModel::filesListKey)[2].status, twice.status);

    EXPECT_EQ(running(*model), QStringList{"a.png"});
    model->addFiles({image(QStringLiteral("added.png"))});
    EXPECT_EQ(running(*model), QStringList{"a.png"});
    finishJobs(*model, *service, 1);
    EXPECT_EQ(running(*model), QStringList{"b.png"});
    finishJobs(*model, *service, 1);
    EXPECT_EQ(running(*model), (QStringList{"waiting.png", "added.png"}));
    finishJobs(*model, *service, 2);
    EXPECT_EQ(service->calledNames().mid(0, 2), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(service->calledNames().size(), 4);
    for (const FileItem& item : model->files()) {
        if (item.name != QStringLiteral("twice.png")) {
            EXPECT_EQ(item.status, ProcessingStatus::completed()) << item.name.toStdString();
        }
    }
}

// Convert All asked for while a restored entry runs alone waits for it, then goes over the list.
TEST_F(RestoredAfterACrash, ConvertAllWaitsForTheEntryRunningAlone) {
    QList<FileItem> items{FileItem::forFile(image(QStringLiteral("crashed.png")), 10),
                          FileItem::forFile(image(QStringLiteral("done.png")), 10)};
    items[1].status = ProcessingStatus::completed();
    items[1].outputPath = dir.filePath(QStringLiteral("done.jpeg"));
    storeList(items);
    crashWhileUnderWay({items[0]});

    const std::unique_ptr<ImageConverterViewModel> model = makeModel();
    EXPECT_EQ(running(*model), QStringList{"crashed.png"});
    ASSERT_TRUE(test::eventually([&] { return !service->calledNames().isEmpty(); }));
    model->convertAll();
    EXPECT_TRUE(model->isConvertingAll());
    EXPECT_EQ(running(*model), QStringList{"crashed.png"});
    EXPECT_EQ(service->calledNames(), QStringList{"crashed.png"});

    QSignalSpy passEnded(model.get(), &ImageConverterViewModel::convertAllFinished);
    service->open();
    ASSERT_TRUE(test::eventually([&] { return !passEnded.isEmpty(); }));
    EXPECT_EQ(service->calledNames(), (QStringList{"crashed.png", "crashed.png", "done.png"}));
}

// The real thing, in a process of its own that records its crashes as the application does.
class ConverterStarts : public ::testing::Test {
protected:
    ConverterStarts() {
        for (const char* name : {"a.png", "hang.png", "poison.png", "b.png"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            test::writeFile(path, "pixels");
            items << FileItem::forFile(path, 6);
        }
    }
    void storeList(const QList<FileItem>& listed) {
        SettingsPreferences preferences(settings);
        FileListStore list(preferences, ImageConverterViewModel::filesListKey, FileListStore::Diagnostics::Quiet);
        list.replaceAll(listed);
        list.save();
    }
    QList<FileItem> stored() {
        SettingsPreferences preferences(settings);
        return test::storedFiles(preferences, ImageConverterViewModel::filesListKey);
    }
    QList<QByteArray> crashRecord() const {
        QFile file(crashes::recordFile(dir.filePath(QStringLiteral("lists"))));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // Starts the converter; when `until` is given, waits until it says so on its error output, then ends it by
    // `signal`. Returns how it ended, and what it said.
    struct End {
        QProcess::ExitStatus status;
        int code;
        QByteArray said;
    };
    End start(const QByteArray& until = {}, int signal = 0) {
        QProcess child;
        child.setReadChannel(QProcess::StandardError);
        child.start(QStringLiteral(KV_CONVERTER_START_CHILD), {settings});
        EXPECT_TRUE(child.waitForStarted(test::patienceMs));
        QByteArray said;
        if (!until.isEmpty()) {
            while (!said.contains(until) && child.waitForReadyRead(test::patienceMs))
                said += child.readAllStandardError();
            EXPECT_TRUE(said.contains(until)) << said.constData();
            ::kill(pid_t(child.processId()), signal);
        }
        EXPECT_TRUE(child.waitForFinished(test::patienceMs));
        said += child.readAllStandardError();
        return {child.exitStatus(), child.exitCode(), said};
    }

    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Kestrovane.conf"));
    QList<FileItem> items;
};

// A file that crashes the process whenever it is worked on: the tool opens, crashes; opens again, crashes again;
// and at the third start the file fails with its reason, the tool up, while the others are converted.
TEST_F(ConverterStarts, AFileThatCrashesTheProcessStopsItTwiceAtMost) {
    const QList<FileItem> listed{items[0], items[2], items[3]};
    storeList(listed);
    QList<QProcess::ExitStatus> ends;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const End end = start();
        ends << end.status;
        if (end.status == QProcess::NormalExit) {
            EXPECT_TRUE(end.said.contains("done"));
            EXPECT_FALSE(end.said.contains("working on poison.png"));
            break;
        }
        EXPECT_EQ(end.code, SIGSEGV);
    }
    EXPECT_EQ(ends, (QList<QProcess::ExitStatus>{QProcess::CrashExit, QProcess::CrashExit, QProcess::NormalExit}));
    EXPECT_EQ(crashRecord().size(), 2);

    const QList<FileItem> after = stored();
    ASSERT_EQ(after.size(), 3);
    for (int i : {0, 2}) {
        EXPECT_EQ(after[i].status, ProcessingStatus::completed()) << i;
        EXPECT_TRUE(QFile::exists(listed[i].path + QStringLiteral(".converted"))) << i;
    }
    EXPECT_EQ(after[1].status, ProcessingStatus::failed(L("error_stopped_twice_while_working").arg("poison.png")));
}

// Ended twice from outside while a file is at work (killed, its terminal closed): no crash, so the file runs again
// at the next start and is converted.
TEST_F(ConverterStarts, AFileUnderWayWhenTheProcessIsKilledTwiceRunsAgainAndCompletes) {
    for (const auto& [first, second] : {std::pair{SIGKILL, SIGKILL}, std::pair{SIGHUP, SIGKILL}}) {
        SCOPED_TRACE(testing::Message() << first << " then " << second);
        const QList<FileItem> listed{items[0], items[1], items[3]};
        for (const FileItem& item : listed)
            QFile::remove(item.path + QStringLiteral(".converted"));
        storeList(listed);
        const QString hold = items[1].path + QStringLiteral(".hold");
        test::writeFile(hold, "");
        for (const int signal : {first, second}) {
            const End end = start("working on hang.png", signal);
            EXPECT_EQ(end.status, QProcess::CrashExit);
            EXPECT_EQ(end.code, signal);
        }
        QFile::remove(hold);
        const End last = start();
        EXPECT_EQ(last.status, QProcess::NormalExit);
        EXPECT_TRUE(last.said.contains("working on hang.png"));
        EXPECT_TRUE(last.said.contains("done"));
        EXPECT_EQ(crashRecord(), QList<QByteArray>{});
        for (const FileItem& item : stored())
            EXPECT_EQ(item.status, ProcessingStatus::completed()) << item.name.toStdString();
        EXPECT_TRUE(QFile::exists(items[1].path + QStringLiteral(".converted")));
    }
}

} // namespace
