// SPDX-License-Identifier: MIT
// `kvengine rename` killed outright (SIGKILL): at every moment each file must be at a name a person sees (its old
// one, its new one, or a parking name that says what it is), every rename already made must have been printed, and
// the next run puts right what the killed one noted it left, says so, and takes nothing else for parked.
#include "engine/resize/FolderLock.h"
#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "rename/BatchRenameService.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <unistd.h>

using namespace kv;
using kv::test::folderEntries;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

// A folder of files A_001.jpg ... each holding "file N"; every odd one has a second link spelled as its new name
// (a_001.jpg), as a change of letter case meets it on a drive that keeps case. Renamed with the prefix "a", each
// file's new name differs from its old one in letter case only.
class CaseFolder {
public:
    explicit CaseFolder(int files) : m_files(files) {
        for (int n = 1; n <= files; ++n) {
            writeFile(oldPath(n), content(n));
            if (linked(n)) {
                EXPECT_EQ(::link(pathBytes(oldPath(n)).constData(), pathBytes(path(newName(n))).constData()), 0);
            }
        }
    }

    static bool linked(int n) { return n % 2 == 1; }
    static QString oldName(int n) { return QStringLiteral("A_%1.jpg").arg(n, 3, 10, QLatin1Char('0')); }
    static QString newName(int n) { return QStringLiteral("a_%1.jpg").arg(n, 3, 10, QLatin1Char('0')); }
    // Where file N ends: its new name, or its free variant when its second link holds that.
    static QString finalName(int n) {
        return linked(n) ? QStringLiteral("a_%1_1.jpg").arg(n, 3, 10, QLatin1Char('0')) : newName(n);
    }
    static QByteArray content(int n) { return "file " + QByteArray::number(n); }

    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString oldPath(int n) const { return path(oldName(n)); }
    QString data() const { return m_dir.filePath(QStringLiteral(".data")); }
    QString folder() const { return m_dir.path(); }
    int files() const { return m_files; }

    QStringList arguments() const {
        QStringList arguments{QStringLiteral("rename")};
        for (int n = 1; n <= m_files; ++n)
            arguments << oldPath(n);
        return arguments << QStringLiteral("--pattern") << QStringLiteral("sequence") << QStringLiteral("--prefix")
                         << QStringLiteral("a") << QStringLiteral("--padding") << QStringLiteral("3");
    }

    // The names in the folder, the record folder of kvengine's temporaries left out.
    QStringList entries() const {
        QStringList names = folderEntries(m_dir.path());
        names.removeAll(QStringLiteral(".data"));
        return names;
    }

    // What a kill may leave: no hidden name, and each file's content under exactly one name besides its second
    // link. Returns the parking names in use.
    QStringList expectEveryFileVisibleOnce() const {
        QStringList parked;
        QHash<QByteArray, int> names;
        for (const QString& name : entries()) {
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
            if (name.startsWith(QLatin1String("kestrovane-renaming")))
                parked << name;
            ++names[readFile(path(name))];
        }
        for (int n = 1; n <= m_files; ++n)
            EXPECT_EQ(names.take(content(n)), linked(n) ? 2 : 1) << "file " << n;
        EXPECT_TRUE(names.isEmpty()) << names.keys().join(' ').toStdString();
        return parked;
    }

    void expectFinished() const {
        QStringList expected;
        for (int n = 1; n <= m_files; ++n) {
            expected << finalName(n);
            if (linked(n))
                expected << newName(n);
            EXPECT_EQ(readFile(path(finalName(n))), content(n));
        }
        expected.sort();
        EXPECT_EQ(entries(), expected);
    }

private:
    QTemporaryDir m_dir;
    int m_files;
};

// `data` as the user's data folder: kvengine's notes and its record of temporaries go into the test's folder, not
// the user's.
QProcessEnvironment environmentFor(const QString& data) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    return environment;
}

// Every line of a kvengine's standard output as the JSON object it must be.
QList<QJsonObject> jsonLines(const QByteArray& output) {
    QList<QJsonObject> objects;
    if (output.isEmpty())
        return objects;
    EXPECT_TRUE(output.endsWith('\n')) << "a line cut short: " << output.toStdString();
    for (const QByteArray& line : output.chopped(output.endsWith('\n') ? 1 : 0).split('\n')) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_TRUE(error.error == QJsonParseError::NoError && document.isObject()) << line.toStdString();
        objects << document.object();
    }
    return objects;
}

// The lines of the inputs' outcomes (a settling line has no "ok").
QList<QJsonObject> outcomeLines(const QList<QJsonObject>& lines) {
    QList<QJsonObject> outcomes;
    for (const QJsonObject& line : lines)
        if (line.contains(QLatin1String("ok")))
            outcomes << line;
    return outcomes;
}

// Runs `program` with `arguments` and kills it outright once `ready` holds of what it printed; returns its
// standard output.
QByteArray killWhen(const QString& data, const QString& program, const QStringList& arguments,
                    const std::function<bool(const QByteArray& out, const QByteArray& err)>& ready) {
    QProcess child;
    child.setProcessEnvironment(environmentFor(data));
    child.start(program, arguments);
    EXPECT_TRUE(child.waitForStarted(test::patienceMs));
    QByteArray out;
    QByteArray err;
    const bool reached = test::eventually([&] {
        out += child.readAllStandardOutput();
        err += child.readAllStandardError();
        return ready(out, err) || child.state() == QProcess::NotRunning;
    });
    EXPECT_TRUE(reached) << err.toStdString();
    if (const qint64 pid = child.processId(); pid > 0)
        ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(child.waitForFinished(test::patienceMs) || child.state() == QProcess::NotRunning);
    out += child.readAllStandardOutput();
    return out;
}

// Runs kvengine rename over the folder again, to its end, and checks what it printed: every line JSON, a settling
// line for each file that was parked, then an outcome line for every input, the file at its final name or
// already gone from its old one.
void runAgainToTheEnd(const CaseFolder& folder, const QStringList& parked) {
    QProcess engine;
    engine.setProcessEnvironment(environmentFor(folder.data()));
    engine.start(QStringLiteral(KV_BUILD_DIR "/bench/kvengine"), folder.arguments());
    ASSERT_TRUE(engine.waitForFinished(test::patienceMs));
    ASSERT_EQ(engine.exitStatus(), QProcess::NormalExit);
    const QList<QJsonObject> lines = jsonLines(engine.readAllStandardOutput());
    const QList<QJsonObject> outcomes = outcomeLines(lines);
    ASSERT_EQ(outcomes.size(), folder.files());
    bool allDone = true;
    for (int n = 1; n <= folder.files(); ++n) {
        const QJsonObject& line = outcomes[n - 1];
        EXPECT_EQ(line.value("input").toString(), folder.oldPath(n));
        if (line.value("ok").toBool()) {
            EXPECT_EQ(line.value("output").toString(), folder.path(CaseFolder::finalName(n)));
        } else {
            allDone = false;
            EXPECT_EQ(line.value("error").toString(), RenameError(RenameError::Case::FileNotFound).message());
        }
    }
    EXPECT_EQ(engine.exitCode(), allDone ? 0 : 1);
    QStringList settled;
    for (const QJsonObject& line : lines) {
        if (line.contains(QLatin1String("ok")))
            continue;
        settled << QDir(folder.folder()).relativeFilePath(line.value("parked").toString());
        EXPECT_TRUE(line.value("error").isNull()) << line.value("error").toString().toStdString();
        // Back at its old name, to be renamed as any other (its second link holds its new one), or at the free
        // variant its move was noted to take.
        const QString input = line.value("input").toString();
        QStringList where{input};
        for (int n = 1; n <= folder.files(); ++n)
            if (folder.oldPath(n) == input)
                where << folder.path(CaseFolder::finalName(n));
        EXPECT_TRUE(where.contains(line.value("settled").toString())) << line.value("settled").toString().toStdString();
    }
    EXPECT_EQ(settled, parked);
    folder.expectFinished();
}

} // namespace

// Killed at each step of every move, in a process of its own that stops there (the same stop points as the
// tool's): before a move, once a change of letter case parked its file, when the new spelling was refused
// because a second link holds it, once the free variant was told, once the file took it, and after a plain move.
// No file is ever hidden; the moves finished before were printed; the next run settles a parked file and ends
// with every file at its name.
TEST(KvengineRenameKill, AtEveryStepNoFileIsHiddenAndTheNextRunFinishes) {
    struct Stop {
        const char* when;
        const char* count;
    };
    // A change of letter case where a second link holds the new spelling: told, parked, refused, told the free
    // variant, moved there. A plain move: told, moved.
    const QList<Stop> throughParking{{"noted", "1"}, {"step", "1"}, {"step", "2"},
                                     {"noted", "2"}, {"step", "3"}, {"moved", "1"}};
    const QList<Stop> plain{{"noted", "1"}, {"step", "1"}, {"moved", "1"}};
    constexpr int kFiles = 4;
    for (int move = 1; move <= kFiles; ++move) {
        for (const Stop& stop : CaseFolder::linked(move) ? throughParking : plain) {
            SCOPED_TRACE(testing::Message() << "move " << move << ", " << stop.when << " " << stop.count);
            const CaseFolder folder(kFiles);
            const QByteArray out = killWhen(
                folder.data(), QStringLiteral(KV_KVENGINE_RENAME_CHILD),
                QStringList{QString::number(move), stop.when, stop.count} + folder.arguments(),
                [](const QByteArray&, const QByteArray& err) { return err.contains("stopped\n"); });

            const QStringList parked = folder.expectEveryFileVisibleOnce();
            // Each move made before this one was printed as it was made, saying where the file went.
            const QList<QJsonObject> printed = outcomeLines(jsonLines(out));
            ASSERT_EQ(printed.size(), move - 1);
            for (int n = 1; n < move; ++n) {
                EXPECT_TRUE(printed[n - 1].value("ok").toBool());
                EXPECT_EQ(printed[n - 1].value("output").toString(), folder.path(CaseFolder::finalName(n)));
            }
            const bool parkedHere = CaseFolder::linked(move) && QStringLiteral("step 1,step 2,noted 2").split(',').contains(
                QString::fromLatin1(stop.when) + ' ' + stop.count);
            EXPECT_EQ(parked, parkedHere ? QStringList{"kestrovane-renaming-" + CaseFolder::oldName(move)}
                                         : QStringList{});

            runAgainToTheEnd(folder, parked);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

// The bench command itself, killed wherever it happens to be once it printed the first few lines (twelve runs
// of twenty files, half of them changing letter case through a parking name): no file is left at a hidden name,
// each is under exactly one name (besides its second link), and the next run ends with every file renamed.
TEST(KvengineRenameKill, TwelveRealKillsLeaveNoFileHidden) {
    constexpr int kFiles = 20;
    for (int printedBeforeKill = 0; printedBeforeKill < 12; ++printedBeforeKill) {
        SCOPED_TRACE(testing::Message() << "killed after " << printedBeforeKill << " lines");
        const CaseFolder folder(kFiles);
        const QByteArray out = killWhen(folder.data(), QStringLiteral(KV_BUILD_DIR "/bench/kvengine"), folder.arguments(),
                                        [&](const QByteArray& out, const QByteArray&) {
                                            return out.count('\n') >= printedBeforeKill;
                                        });
        const QStringList parked = folder.expectEveryFileVisibleOnce();
        const QList<QJsonObject> printed = outcomeLines(jsonLines(out));
        EXPECT_GE(printed.size(), printedBeforeKill);
        for (qsizetype i = 0; i < printed.size(); ++i) {
            EXPECT_EQ(printed[i].value("output").toString(), folder.path(CaseFolder::finalName(int(i) + 1)));
            EXPECT_EQ(readFile(printed[i].value("output").toString()), CaseFolder::content(int(i) + 1));
        }
        runAgainToTheEnd(folder, parked);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

namespace {

struct EngineRun {
    int exitCode = -1;
    QList<QJsonObject> settling; // the lines of files a killed run left parked
    QList<QJsonObject> outcomes;
    QByteArray errors;           // standard error
};

// The rest of a started kvengine's run, once it ended.
EngineRun endOf(QProcess& engine) {
    EngineRun run;
    EXPECT_TRUE(engine.waitForFinished(test::patienceMs));
    run.errors = engine.readAllStandardError();
    EXPECT_EQ(engine.exitStatus(), QProcess::NormalExit) << run.errors.toStdString();
    run.exitCode = engine.exitCode();
    for (const QJsonObject& line : jsonLines(engine.readAllStandardOutput()))
        (line.contains(QLatin1String("ok")) ? run.outcomes : run.settling) << line;
    return run;
}

EngineRun runEngine(const QString& data, const QStringList& arguments) {
    QProcess engine;
    engine.setProcessEnvironment(environmentFor(data));
    engine.start(QStringLiteral(KV_BUILD_DIR "/bench/kvengine"), arguments);
    return endOf(engine);
}

// A folder where a.jpg ("new") has a second link A.jpg, as a change of letter case meets it on a drive that keeps
// case, and a person keeps files of their own under the names a.jpg's moves park it under.
class ParkingFolder {
public:
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString data() const { return m_dir.filePath(QStringLiteral(".data")); }
    QStringList entries() const {
        QStringList names = folderEntries(m_dir.path());
        names.removeAll(QStringLiteral(".data"));
        return names;
    }
    void makeLinkedFile() {
        writeFile(path("a.jpg"), "new");
        ASSERT_EQ(::link(pathBytes(path("a.jpg")).constData(), pathBytes(path("A.jpg")).constData()), 0);
    }
    // Renames a.jpg to A.jpg in a kvengine killed once it parked the file.
    void killWhileParked() {
        const QStringList arguments{"1", "step", "1", "rename", path("a.jpg"), "--template", "A"};
        killWhen(data(), QStringLiteral(KV_KVENGINE_RENAME_CHILD), arguments,
                 [](const QByteArray&, const QByteArray& err) { return err.contains("stopped\n"); });
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

// Files of a person's own named like parking names, and no note: nothing is settled, each is an input like any
// other, and a missing input stays missing.
TEST(KvengineRenameParking, APersonsFileNamedLikeAParkingNameIsAnOrdinaryInput) {
    ParkingFolder folder;
    writeFile(folder.path("kestrovane-renaming-a.jpg"), "mine");
    writeFile(folder.path("kestrovane-renaming(2)-a.jpg"), "mine too");
    const EngineRun run = runEngine(folder.data(), {"rename", folder.path("a.jpg"), folder.path("kestrovane-renaming-a.jpg"),
                                                    "--template", "holiday_{index}"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.settling.isEmpty());
    ASSERT_EQ(run.outcomes.size(), 2);
    EXPECT_FALSE(run.outcomes[0].value("ok").toBool());
    EXPECT_EQ(run.outcomes[0].value("error").toString(), RenameError(RenameError::Case::FileNotFound).message());
    EXPECT_EQ(run.outcomes[1].value("output").toString(), folder.path("holiday_002.jpg"));
    EXPECT_EQ(folder.entries(), (QStringList{"holiday_002.jpg", "kestrovane-renaming(2)-a.jpg"}));
    EXPECT_EQ(readFile(folder.path("holiday_002.jpg")), "mine");
    EXPECT_EQ(readFile(folder.path("kestrovane-renaming(2)-a.jpg")), "mine too");
}

// A killed run parked a.jpg under the second parking name, the first being a person's own file. Run again with
// another template, the file it parked is settled and renamed; the person's file is left as it is.
TEST(KvengineRenameParking, TheNextRunSettlesTheFileItParkedNotAPersonsFileOfThatName) {
    ParkingFolder folder;
    writeFile(folder.path("kestrovane-renaming-a.jpg"), "mine");
    folder.makeLinkedFile();
    folder.killWhileParked();
    ASSERT_EQ(readFile(folder.path("kestrovane-renaming(2)-a.jpg")), "new");

    const EngineRun run = runEngine(folder.data(), {"rename", folder.path("a.jpg"), "--template", "holiday"});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.settling.size(), 1);
    EXPECT_EQ(run.settling[0].value("input").toString(), folder.path("a.jpg"));
    EXPECT_EQ(run.settling[0].value("parked").toString(), folder.path("kestrovane-renaming(2)-a.jpg"));
    // Its new name is the second link's: back at its old one.
    EXPECT_EQ(run.settling[0].value("settled").toString(), folder.path("a.jpg"));
    ASSERT_EQ(run.outcomes.size(), 1);
    EXPECT_EQ(run.outcomes[0].value("output").toString(), folder.path("holiday.jpg"));
    EXPECT_EQ(folder.entries(), (QStringList{"A.jpg", "holiday.jpg", "kestrovane-renaming-a.jpg"}));
    EXPECT_EQ(readFile(folder.path("holiday.jpg")), "new");
    EXPECT_EQ(readFile(folder.path("kestrovane-renaming-a.jpg")), "mine");

    // Nothing is left noted: a file the person puts under the parking name since stays theirs in a later run.
    writeFile(folder.path("kestrovane-renaming(2)-a.jpg"), "mine too");
    const EngineRun later = runEngine(folder.data(), {"rename", folder.path("holiday.jpg"), "--template", "holiday"});
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_TRUE(later.settling.isEmpty());
    EXPECT_EQ(folder.entries(), (QStringList{"A.jpg", "holiday.jpg", "kestrovane-renaming(2)-a.jpg",
                                             "kestrovane-renaming-a.jpg"}));
    EXPECT_EQ(readFile(folder.path("kestrovane-renaming(2)-a.jpg")), "mine too");
}

// A run over every file of the folder (as a glob lists them) after a kill: the parked file is settled, not renamed
// by the new names, and its line says where it now is; the other files are renamed as listed.
TEST(KvengineRenameParking, AGlobRunSettlesAParkedFileInsteadOfRenamingIt) {
    ParkingFolder folder;
    folder.makeLinkedFile();
    writeFile(folder.path("b.jpg"), "b");
    folder.killWhileParked();
    const QStringList listed = folder.entries();
    ASSERT_EQ(listed, (QStringList{"A.jpg", "b.jpg", "kestrovane-renaming-a.jpg"}));

    QStringList arguments{"rename"};
    for (const QString& name : listed)
        arguments << folder.path(name);
    const EngineRun run = runEngine(folder.data(), arguments << "--template" << "trip_{index}");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.settling.size(), 1);
    EXPECT_EQ(run.settling[0].value("settled").toString(), folder.path("a.jpg"));
    ASSERT_EQ(run.outcomes.size(), 3);
    EXPECT_EQ(run.outcomes[0].value("output").toString(), folder.path("trip_001.jpg"));
    EXPECT_EQ(run.outcomes[1].value("output").toString(), folder.path("trip_002.jpg"));
    EXPECT_EQ(run.outcomes[2].value("input").toString(), folder.path("kestrovane-renaming-a.jpg"));
    EXPECT_TRUE(run.outcomes[2].value("ok").toBool());
    EXPECT_EQ(run.outcomes[2].value("output").toString(), folder.path("a.jpg"));
    EXPECT_EQ(folder.entries(), (QStringList{"a.jpg", "trip_001.jpg", "trip_002.jpg"}));
    EXPECT_EQ(readFile(folder.path("a.jpg")), "new");
    EXPECT_EQ(readFile(folder.path("trip_001.jpg")), "new");
    EXPECT_EQ(readFile(folder.path("trip_002.jpg")), "b");
}

// Every file a killed run left parked, and no file given (a glob that matched only what was parked, under another
// pattern): the run puts the parked file back, says so, and ends well. Run again with nothing left to settle, no
// file given is the usage error it always was.
TEST(KvengineRenameParking, ARunGivenNoFilesSettlesFirst) {
    ParkingFolder folder;
    folder.makeLinkedFile();
    folder.killWhileParked();
    ASSERT_EQ(folder.entries(), (QStringList{"A.jpg", "kestrovane-renaming-a.jpg"}));

    const EngineRun run = runEngine(folder.data(), {"rename", "--template", "holiday"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.settling.size(), 1);
    EXPECT_EQ(run.settling[0].value("parked").toString(), folder.path("kestrovane-renaming-a.jpg"));
    EXPECT_EQ(run.settling[0].value("settled").toString(), folder.path("a.jpg"));
    EXPECT_TRUE(run.outcomes.isEmpty());
    EXPECT_EQ(folder.entries(), (QStringList{"A.jpg", "a.jpg"}));
    EXPECT_EQ(readFile(folder.path("a.jpg")), "new");

    const EngineRun again = runEngine(folder.data(), {"rename", "--template", "holiday"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_TRUE(again.settling.isEmpty());
    EXPECT_TRUE(again.errors.contains("kvengine rename: no input files\n")) << again.errors.toStdString();
    EXPECT_EQ(folder.entries(), (QStringList{"A.jpg", "a.jpg"}));
}

// Runs take turns on the notes: a run that finds them held says once on standard error that it waits, moves
// nothing meanwhile, and renames once they are let go. A run that finds them free says nothing of waiting.
TEST(KvengineRenameTurns, ARunThatMustWaitSaysSoOnceAndGoesOnWhenItsTurnComes) {
    ParkingFolder folder;
    writeFile(folder.path("a.jpg"), "a");
    const QString store = folder.data() + QStringLiteral("/Kestrovane/kvengine");
    ASSERT_TRUE(QDir().mkpath(store));
    std::optional<FolderLock> otherRun(std::in_place, store);

    QProcess engine;
    engine.setProcessEnvironment(environmentFor(folder.data()));
    engine.start(QStringLiteral(KV_BUILD_DIR "/bench/kvengine"),
                 {"rename", folder.path("a.jpg"), "--template", "b"});
    const QByteArray waiting = "kvengine: waiting for another kvengine rename run to finish (" + pathBytes(store) + ")\n";
    QByteArray errors;
    ASSERT_TRUE(test::eventually([&] {
        errors += engine.readAllStandardError();
        return errors.contains(waiting) || engine.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(errors.contains(waiting)) << errors.toStdString();
    EXPECT_EQ(engine.state(), QProcess::Running);
    EXPECT_TRUE(engine.readAllStandardOutput().isEmpty());
    EXPECT_EQ(folder.entries(), QStringList{"a.jpg"});

    otherRun.reset();
    EngineRun run = endOf(engine);
    run.errors.prepend(errors);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors.count("waiting"), 1) << run.errors.toStdString();
    ASSERT_EQ(run.outcomes.size(), 1);
    EXPECT_EQ(run.outcomes[0].value("output").toString(), folder.path("b.jpg"));
    EXPECT_EQ(folder.entries(), QStringList{"b.jpg"});

    const EngineRun alone = runEngine(folder.data(), {"rename", folder.path("b.jpg"), "--template", "c"});
    EXPECT_EQ(alone.exitCode, 0) << alone.errors.toStdString();
    EXPECT_FALSE(alone.errors.contains("waiting")) << alone.errors.toStdString();
    EXPECT_EQ(folder.entries(), QStringList{"c.jpg"});
}
