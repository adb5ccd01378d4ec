// SPDX-License-Identifier: MIT
#include "platform/JobTemporaryFolder.h"
#include "platform/Leftovers.h"
#include "platform/Localization.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "platform/TemporaryLedger.h"
#include "support/ExfatMount.h"
#include "support/FullFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

using kv::TemporaryLedger;
using namespace kv::test;

namespace {

// Makes a file or folder look untouched for two minutes, as a killed run's leftovers are by the next start.
void age(const QString& path) {
    timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 120;
    times[1] = times[0];
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

class LeftoversTest : public ::testing::Test {
protected:
    QString folder(const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // A temporary file the ledger makes, with a few bytes in it.
    static QString makeFile(TemporaryLedger& ledger, const QString& where, const QString& prefix) {
        QString path;
        const int fd = ledger.makeFile(where, prefix, path);
        EXPECT_EQ(::write(fd, "partial", 7), 7);
        ::close(fd);
        return path;
    }
    QStringList recordFiles() const { return folderEntries(records); }

    // A record line as a ledger writes it: a temporary about to be made, or what it turned out to be.
    static QByteArray noted(const QString& path) { return "+ " + QFile::encodeName(path).toHex() + '\n'; }
    static QByteArray made(const QString& path) {
        const std::optional<kv::FileIdentity> identity = kv::FileIdentity::at(QFile::encodeName(path));
        EXPECT_TRUE(identity) << path.toStdString();
        return identity ? "= " + identity->text() + ' ' + QFile::encodeName(path).toHex() + '\n' : QByteArray();
    }
    // The record of a process that died, holding these lines.
    void deadRecord(const QByteArray& lines) {
        ASSERT_TRUE(QDir().mkpath(records));
        writeFile(records + QStringLiteral("/4242-Ab12Cd.record"), lines);
    }

    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records"));
    const QString photos = folder(QStringLiteral("photos"));
    const QString tmp = folder(QStringLiteral("tmp"));
    // Job folders are made in the temporary folder, and only there are they ours.
    const ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(tmp)};
};

// What a killed run made goes; files and folders of the user's that look like ours, a file that took our
// temporary's name after it was gone, and a link put in its place all stay.
TEST_F(LeftoversTest, OnlyWhatADeadProcessMadeGoesAndEveryDecoyStays) {
    writeFile(photos + QStringLiteral("/a.png"), "the input");
    const QString precious = photos + QStringLiteral("/precious.png");
    writeFile(precious, "keep me");

    TemporaryLedger killed;
    ASSERT_TRUE(killed.keepRecordIn(records));
    const QString ours = makeFile(killed, photos, QStringLiteral(".a.png.kv-"));
    const QString ourFolder = killed.makeFolder(tmp, QStringLiteral("kestrovane-convert-"));
    writeFile(ourFolder + QStringLiteral("/intermediate.png"), "x");
    const QString takenOver = makeFile(killed, photos, QStringLiteral(".b.png.kv-"));
    const QString linkedOver = makeFile(killed, tmp, QStringLiteral(".c.png.kv-"));
    killed.abandon();
    // After the kill the user put a file of their own at one temporary's name and a link at another's.
    ASSERT_TRUE(QFile::remove(takenOver));
    writeFile(takenOver, "the user's own");
    ASSERT_TRUE(QFile::remove(linkedOver));
    ASSERT_TRUE(QFile::link(precious, linkedOver));

    const QString backup = folder(QStringLiteral("tmp/kestrovane-photos-backup"));
    writeFile(backup + QStringLiteral("/keep.txt"), "backup");
    const QString besideBackup = folder(QStringLiteral("photos/kestrovane-photos-backup"));
    writeFile(besideBackup + QStringLiteral("/keep.txt"), "backup");
    const QStringList decoys{photos + QStringLiteral("/.x.kv-abcdef"), tmp + QStringLiteral("/.x.kv-abcdef"),
                             photos + QStringLiteral("/.notes.kv-backup"), photos + QStringLiteral("/.kestrovane.kv-Ab12Cd"),
                             backup, besideBackup, takenOver, linkedOver, precious};
    for (const QString& decoy : decoys) {
        if (!QFileInfo::exists(decoy) && !QFileInfo(decoy).isSymLink())
            writeFile(decoy, "the user's own");
        age(decoy);
    }
    age(ours);
    age(ourFolder);

    EXPECT_EQ(sorted(kv::leftovers::removeAbandoned(records)).join(u' ').toStdString(),
              sorted({ours, ourFolder}).join(u' ').toStdString());
    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_FALSE(QFileInfo::exists(ourFolder));
    for (const QString& decoy : decoys)
        EXPECT_TRUE(QFileInfo::exists(decoy) || QFileInfo(decoy).isSymLink()) << decoy.toStdString();
    EXPECT_EQ(readFile(takenOver), "the user's own");
    EXPECT_EQ(readFile(backup + QStringLiteral("/keep.txt")), "backup");
    EXPECT_EQ(readFile(precious), "keep me");
    EXPECT_TRUE(recordFiles().isEmpty()) << "the dead run's record goes with what it noted";
}

// A record of a dead process is not trusted for what it names: only a path shaped like one of ours, as written
// with its ".." steps taken out, is touched. A user's empty folder, a user's file and folder tree named with
// their true identity, and a path that climbs out with ".." all stay; our own temporaries next to them go.
TEST_F(LeftoversTest, ARecordNamingAUsersFileOrFolderLeavesThem) {
    const QString emptyProject = folder(QStringLiteral("MyEmptyProject"));
    const QString pictures = folder(QStringLiteral("Pictures"));
    writeFile(pictures + QStringLiteral("/holiday.jpg"), "a photo");
    const QString videos = folder(QStringLiteral("Videos"));
    writeFile(videos + QStringLiteral("/film.mp4"), "a film");
    const QString letter = photos + QStringLiteral("/letter.txt");
    writeFile(letter, "a letter");
    const QString emptyInTmp = folder(QStringLiteral("tmp/MyEmptyProject"));
    const QString climbing = photos + QStringLiteral("/../Videos");
    const QString ours = folder(QStringLiteral("tmp/kestrovane-convert-Zz99Yy"));
    writeFile(ours + QStringLiteral("/intermediate.png"), "x");
    const QString ourFile = photos + QStringLiteral("/.letter.txt.kv-Qw12Er");
    writeFile(ourFile, "partial");
    const QString climbingToOurs = photos + QStringLiteral("/../photos/.letter.txt.kv-Qw12Er");

    deadRecord(noted(emptyProject) + noted(emptyInTmp) + noted(pictures) + made(pictures) + noted(letter)
               + made(letter) + noted(climbing) + made(videos).replace(QFile::encodeName(videos).toHex(),
                                                                       QFile::encodeName(climbing).toHex())
               + noted(ours) + made(ours) + noted(climbingToOurs) + made(ourFile).replace(
                   QFile::encodeName(ourFile).toHex(), QFile::encodeName(climbingToOurs).toHex()));

    EXPECT_EQ(sorted(kv::leftovers::removeAbandoned(records)), sorted({ours, ourFile}));
    EXPECT_TRUE(QFileInfo(emptyProject).isDir());
    EXPECT_TRUE(QFileInfo(emptyInTmp).isDir());
    EXPECT_EQ(readFile(pictures + QStringLiteral("/holiday.jpg")), "a photo");
    EXPECT_EQ(readFile(videos + QStringLiteral("/film.mp4")), "a film");
    EXPECT_EQ(readFile(letter), "a letter");
    EXPECT_TRUE(recordFiles().isEmpty());
}

// A temporary that cannot be reached now (its drive is not mounted, so its folder is not there) keeps its note:
// the record stays for a later start, which removes it once the drive is back.
TEST_F(LeftoversTest, ATemporaryOutOfReachNowIsTriedAgainAtALaterStart) {
    const QString drive = folder(QStringLiteral("drive/photos"));
    TemporaryLedger killed;
    ASSERT_TRUE(killed.keepRecordIn(records));
    const QString onDrive = makeFile(killed, drive, QStringLiteral(".big.png.kv-"));
    const QString here = makeFile(killed, photos, QStringLiteral(".small.png.kv-"));
    killed.abandon();
    const QString unmounted = dir.filePath(QStringLiteral("drive-away"));
    ASSERT_TRUE(QDir().rename(dir.filePath(QStringLiteral("drive")), unmounted));

    EXPECT_EQ(kv::leftovers::removeAbandoned(records), QStringList{here});
    EXPECT_EQ(recordFiles().size(), 1) << "kept for what it could not reach";
    EXPECT_TRUE(kv::leftovers::removeAbandoned(records).isEmpty());
    EXPECT_EQ(recordFiles().size(), 1);

    ASSERT_TRUE(QDir().rename(unmounted, dir.filePath(QStringLiteral("drive"))));
    EXPECT_EQ(kv::leftovers::removeAbandoned(records), QStringList{onDrive});
    EXPECT_FALSE(QFileInfo::exists(onDrive));
    EXPECT_TRUE(recordFiles().isEmpty());
}

// A record held by a running process (a second window of the application, a command) is never touched; once
// its process is gone, what it left goes.
TEST_F(LeftoversTest, ARunningProcessKeepsItsTemporariesUntilItEnds) {
    TemporaryLedger running;
    ASSERT_TRUE(running.keepRecordIn(records));
    const QString file = makeFile(running, photos, QStringLiteral(".big.pdf.kv-"));
    const QString jobFolder = running.makeFolder(tmp, QStringLiteral("kestrovane-resize-"));
    age(file);
    age(jobFolder);
    TemporaryLedger second;
    ASSERT_TRUE(second.keepRecordIn(records));

    EXPECT_TRUE(kv::leftovers::removeAbandoned(records).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo(jobFolder).isDir());
    EXPECT_EQ(recordFiles().size(), 2);

    running.abandon();
    EXPECT_EQ(sorted(kv::leftovers::removeAbandoned(records)), sorted({file, jobFolder}));
    EXPECT_EQ(recordFiles(), QStringList{QFileInfo(second.recordPath()).fileName()});
}

// A process sets its record up while another may sweep (the application and a command starting together): the
// sweep, run at the moment the record file exists and is not locked yet, never takes it for a dead process's,
// however the file system lets it be made, and what the process then notes stays while it runs.
TEST_F(LeftoversTest, ARecordBeingSetUpIsNeverSweptAway) {
    for (const bool unnamedFirst : {true, false}) {
        SCOPED_TRACE(unnamedFirst ? "made without a name first" : "made under a name");
        TemporaryLedger starting;
        QStringList seenBySweep;
        QStringList removedBySweep{QStringLiteral("the sweep did not run")};
        TemporaryLedger::RecordSetup setup;
        setup.unnamedFirst = unnamedFirst;
        setup.beforeLocking = [&] {
            seenBySweep = recordFiles();
            removedBySweep = kv::leftovers::removeAbandoned(records);
        };
        ASSERT_TRUE(starting.keepRecordIn(records, setup));
        EXPECT_TRUE(removedBySweep.isEmpty()) << removedBySweep.join(u' ').toStdString();
        if (!unnamedFirst) {
            EXPECT_EQ(seenBySweep.size(), 1) << "the sweep saw the record half set up";
        }
        EXPECT_TRUE(starting.recordPath().endsWith(QStringLiteral(".record")));
        EXPECT_EQ(recordFiles(), QStringList{QFileInfo(starting.recordPath()).fileName()});

        const QString file = makeFile(starting, photos, QStringLiteral(".big.png.kv-"));
        EXPECT_TRUE(kv::leftovers::removeAbandoned(records).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(file));
        starting.abandon();
        EXPECT_EQ(kv::leftovers::removeAbandoned(records), QStringList{file});
        EXPECT_TRUE(recordFiles().isEmpty());
    }
}

// A record left under its ".new" name goes, with what it notes, once no process has the number it begins with;
// while one has (its maker, or another process that got the number since), it stays until that one ends.
TEST_F(LeftoversTest, ARecordLeftHalfSetUpStaysWhileAProcessOfItsNumberRuns) {
    const struct {
        const char* what;
        QByteArray name;
        bool removed;
    } cases[] = {
        {"this process's number", QByteArray::number(::getpid()) + "-Ab12Cd.new", false},
        {"a number always in use", "1-Ab12Cd.new", false},
        {"a number no process can have", "99999999-Ab12Cd.new", true},
        {"no number", "Ab12Cd.new", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString temporary = photos + QStringLiteral("/.a.png.kv-Zz99Yy");
        writeFile(temporary, "partial");
        ASSERT_TRUE(QDir().mkpath(records));
        const QString record = records + QLatin1Char('/') + QString::fromLatin1(c.name);
        writeFile(record, noted(temporary) + made(temporary));

        EXPECT_EQ(kv::leftovers::removeAbandoned(records), c.removed ? QStringList{temporary} : QStringList{});
        EXPECT_EQ(QFileInfo::exists(temporary), !c.removed);
        EXPECT_EQ(QFileInfo::exists(record), !c.removed);
        QFile::remove(record);
        QFile::remove(temporary);
    }
}

// A temporary struck off (it took its name, or another step removed it) is not the sweep's any more. One noted
// by name only (its process died between making it and noting what it is) goes only if it is an empty folder,
// where nothing can be lost. A line the kill tore is passed over.
TEST_F(LeftoversTest, StruckOffOrUnprovenTemporariesStayAndATornLineIsPassedOver) {
    TemporaryLedger killed;
    ASSERT_TRUE(killed.keepRecordIn(records));
    const QString struckOff = makeFile(killed, photos, QStringLiteral(".d.png.kv-"));
    killed.strikeOff(struckOff);
    const QString noted = makeFile(killed, photos, QStringLiteral(".e.png.kv-"));
    const QString recordPath = killed.recordPath();
    killed.abandon();
    const QString emptyFolder = folder(QStringLiteral("tmp/kestrovane-convert-Ab12Cd"));
    const QString fullFolder = folder(QStringLiteral("tmp/kestrovane-convert-Ef34Gh"));
    writeFile(fullFolder + QStringLiteral("/keep.txt"), "something");
    const QString namedFile = photos + QStringLiteral("/.f.png.kv-Ij56Kl");
    writeFile(namedFile, "");
    QFile record(recordPath);
    ASSERT_TRUE(record.open(QIODevice::Append));
    for (const QString& unproven : {emptyFolder, fullFolder, namedFile})
        record.write("+ " + QFile::encodeName(unproven).toHex() + '\n');
    record.write("= 2049 123");
    record.close();

    EXPECT_EQ(sorted(kv::leftovers::removeAbandoned(records)), sorted({noted, emptyFolder}));
    EXPECT_TRUE(QFileInfo::exists(struckOff));
    EXPECT_EQ(readFile(fullFolder + QStringLiteral("/keep.txt")), "something");
    EXPECT_TRUE(QFileInfo::exists(namedFile));
}

// Quitting removes what is still noted (a folder with what is in it); a clean end leaves no record, and one that
// ends with something still noted leaves its record for the next start.
TEST_F(LeftoversTest, QuittingRemovesWhatIsStillNotedAndACleanEndLeavesNoRecord) {
    TemporaryLedger ledger;
    ASSERT_TRUE(ledger.keepRecordIn(records));
    const QString kept = makeFile(ledger, photos, QStringLiteral(".f.png.kv-"));
    const QString jobFolder = ledger.makeFolder(tmp, QStringLiteral("kestrovane-compress-"));
    writeFile(jobFolder + QStringLiteral("/output.png"), "x");
    const QString placed = makeFile(ledger, photos, QStringLiteral(".g.png.kv-"));
    ASSERT_TRUE(QFile::rename(placed, photos + QStringLiteral("/g.png")));
    ledger.strikeOff(placed);

    EXPECT_EQ(sorted(ledger.removeAll()), sorted({kept, jobFolder}));
    EXPECT_EQ(ledger.count(), 0);
    EXPECT_EQ(folderEntries(photos), QStringList{QStringLiteral("g.png")});
    ledger.closeRecord();
    EXPECT_TRUE(recordFiles().isEmpty());

    TemporaryLedger unfinished;
    ASSERT_TRUE(unfinished.keepRecordIn(records));
    const QString left = makeFile(unfinished, photos, QStringLiteral(".h.png.kv-"));
    unfinished.closeRecord();
    EXPECT_EQ(recordFiles().size(), 1);
    EXPECT_EQ(kv::leftovers::removeAbandoned(records), QStringList{left});
}

// A name reserved for a finished file (on a drive without hard links) by a process killed before the file was
// renamed over it goes at the next start, and on quitting, while it is still the very empty file that was made.
// A reservation renamed over, written into, or removed and made again by somebody else stays. Here and on a
// real exFAT drive through FUSE, where files are told apart by what FUSE numbers them.
TEST_F(LeftoversTest, AReservedNameGoesOnlyWhileItIsStillTheEmptyFileMade) {
    const ExfatMount drive;
    QStringList places{photos};
    if (drive.isMounted())
        places << drive.path();
    for (const QString& place : places) {
        for (const bool killed : {true, false}) {
            SCOPED_TRACE((place + (killed ? ": killed, then a later start" : ": quitting")).toStdString());
            TemporaryLedger ledger;
            ASSERT_TRUE(ledger.keepRecordIn(records));
            const auto reserve = [&](const char* name) {
                const QString path = place + QLatin1Char('/') + QString::fromUtf8(name);
                ::close(ledger.reserveName(path));
                return path;
            };
            const QString left = reserve("left.png");
            const QString renamedOver = reserve("renamed.png");
            const QString writtenInto = reserve("written.png");
            const QString madeAgain = reserve("again.png");
            writeFile(place + QStringLiteral("/finished"), "finished work");
            ASSERT_EQ(::rename(QFile::encodeName(place + QStringLiteral("/finished")).constData(),
                               QFile::encodeName(renamedOver).constData()), 0);
            writeFile(writtenInto, "the user's words");
            ASSERT_TRUE(QFile::remove(madeAgain));
            writeFile(madeAgain, "");

            if (killed) {
                ledger.abandon();
                EXPECT_EQ(kv::leftovers::removeAbandoned(records), QStringList{left});
                EXPECT_TRUE(recordFiles().isEmpty());
            } else {
                EXPECT_EQ(ledger.removeAll(), QStringList{left});
                ledger.closeRecord();
            }
            EXPECT_FALSE(QFileInfo::exists(left));
            EXPECT_EQ(readFile(renamedOver), "finished work");
            EXPECT_EQ(readFile(writtenInto), "the user's words");
            EXPECT_TRUE(QFileInfo::exists(madeAgain));
            for (const QString& path : {renamedOver, writtenInto, madeAgain})
                ASSERT_TRUE(QFile::remove(path));
        }
    }
}

// The writers make their temporaries through the process's ledger and strike them off on every way out.
TEST_F(LeftoversTest, WritersNoteTheirTemporariesOnlyWhileTheyExist) {
    TemporaryLedger& ledger = TemporaryLedger::process();
    const qsizetype before = ledger.count();
    qsizetype whileWriting = 0;
    const kv::SafeWrite writer([&](int fd, const void* data, size_t size) {
        whileWriting = ledger.count();
        return ::write(fd, data, size);
    });
    writer.writeReplacing(photos + QStringLiteral("/out.png"), "complete");
    EXPECT_EQ(whileWriting, before + 1);
    EXPECT_EQ(ledger.count(), before);

    const kv::SafeWrite full(diskFullAfter(2));
    EXPECT_THROW(full.writeNew(photos + QStringLiteral("/full.png"), "complete"), kv::PlatformError);
    EXPECT_EQ(ledger.count(), before);
    EXPECT_EQ(folderEntries(photos), QStringList{QStringLiteral("out.png")});

    const ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(tmp));
    QString jobPath;
    {
        const kv::JobTemporaryFolder job(QStringLiteral("convert"));
        jobPath = job.path();
        EXPECT_TRUE(QFileInfo(jobPath).fileName().startsWith(QStringLiteral("kestrovane-convert-")));
        EXPECT_EQ(ledger.count(), before + 1);
    }
    EXPECT_FALSE(QFileInfo::exists(jobPath));
    EXPECT_EQ(ledger.count(), before);
}

TEST(TemporaryFolderFull, AJobFolderThatCannotBeMadeSaysTheTemporaryFolderIsFull) {
    const FullFolder full(/*noFreeFiles=*/true);
    if (!full.isValid())
        GTEST_SKIP() << "a full file system needs root to mount";
    const ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(full.path()));
    try {
        kv::JobTemporaryFolder folder(QStringLiteral("compress"));
        FAIL() << "a folder was made on a full file system";
    } catch (const kv::PlatformError& error) {
        EXPECT_EQ(error.message(), kv::L("error_temporary_folder_full").arg(full.path()));
        EXPECT_EQ(error.code(), ENOSPC);
    }
}

} // namespace
