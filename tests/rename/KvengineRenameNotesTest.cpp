// SPDX-License-Identifier: MIT
// kvengine rename's notes over several runs: a file a run leaves parked (its move could go nowhere, or putting it
// back could not) stays noted through every later run until one puts it back, while the notes of moves that were
// made, or that left the file at its name, go with the run that made them.
#include "RenameNotes.h"

#include "platform/PathBytes.h"
#include "rename/BatchRenameService.h"
#include "support/PermissionsEnforced.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using kv::bench::RenameNotes;
using kv::test::folderEntries;
using kv::test::readFile;
using kv::test::writeFile;

namespace {

// Every move out of a parking name fails, as on a drive that refuses the second step of a change of letter case
// and the step back alike: a file that was parked stays parked.
FileMoveCalls stuckInParking() {
    FileMoveCalls calls = FileMoveCalls::system();
    calls.renameNoReplace = [plain = calls.renameNoReplace](const char* from, const char* to) {
        if (QByteArray(from).contains("/kestrovane-renaming")) {
            errno = EIO;
            return -1;
        }
        return plain(from, to);
    };
    return calls;
}

FileItem listed(const QString& path) {
    FileItem item;
    item.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    item.path = path;
    item.sourceURLPath = path;
    return item;
}

// A folder of photos, kvengine's notes in a data folder beside it. a.jpg has a second link A.jpg, so that
// renaming it to A.jpg parks it first, as a change of letter case on a drive that ignores case does.
class KvengineRenameNotes : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(photos()));
        writeFile(at("a.jpg"), "a");
        ASSERT_EQ(::link(pathBytes(at("a.jpg")).constData(), pathBytes(at("A.jpg")).constData()), 0);
        writeFile(at("b.jpg"), "b");
    }

    QString photos() const { return m_dir.filePath(QStringLiteral("photos")); }
    QString at(const QString& name) const { return photos() + QLatin1Char('/') + name; }

    // A run whose move of a.jpg leaves it parked, while b.jpg is renamed and a missing file fails at its name.
    void leaveParked() {
        const BatchRenameService stuck([] { return QDateTime::currentDateTime(); }, stuckInParking());
        RenameNotes notes;
        ASSERT_TRUE(notes.settleKilledRun().isEmpty());
        const FileItem a = listed(at("a.jpg"));
        const FileItem b = listed(at("b.jpg"));
        const FileItem missing = listed(at("missing.jpg"));
        notes.begin({a, b, missing});
        EXPECT_THROW(notes.rename(stuck, a, at("A.jpg")), RenameError);
        EXPECT_EQ(notes.rename(stuck, b, at("c.jpg")), at("c.jpg"));
        EXPECT_THROW(notes.rename(stuck, missing, at("d.jpg")), RenameError);
        notes.end();
        ASSERT_EQ(folderEntries(photos()), (QStringList{"A.jpg", "c.jpg", "kestrovane-renaming-a.jpg"}));
    }

    QTemporaryDir m_dir;
    const test::ScopedEnvironment m_data{"XDG_DATA_HOME", pathBytes(m_dir.filePath(QStringLiteral("data")))};
};

TEST_F(KvengineRenameNotes, AFileAMoveLeftParkedIsSettledByTheNextRunAndOnlyIt) {
    leaveParked();
    {
        RenameNotes next;
        const QList<RenameNotes::Settled> settled = next.settleKilledRun();
        ASSERT_EQ(settled.size(), 1);
        EXPECT_EQ(settled[0].move.from, at("a.jpg"));
        EXPECT_TRUE(settled[0].wasParked);
        // Its new spelling is the second link's: back at its old name.
        EXPECT_TRUE(settled[0].outcome.ok);
        EXPECT_EQ(settled[0].outcome.outputs, QStringList{at("a.jpg")});
        next.end();
    }
    EXPECT_EQ(folderEntries(photos()), (QStringList{"A.jpg", "a.jpg", "c.jpg"}));
    EXPECT_EQ(readFile(at("a.jpg")), "a");
    RenameNotes later;
    EXPECT_TRUE(later.settleKilledRun().isEmpty());
}

// The next run cannot put the file back (its folder is read-only for now) and renames files elsewhere: the file
// stays noted through that run, and the one after it puts it back.
TEST_F(KvengineRenameNotes, AFileThatCouldNotBePutBackStaysNotedThroughTheRunsThatFollow) {
    leaveParked();
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    writeFile(elsewhere + QStringLiteral("/e.jpg"), "e");
    ASSERT_EQ(::chmod(pathBytes(photos()).constData(), 0555), 0);
    {
        const test::PermissionsEnforced enforced;
        ASSERT_FALSE(test::PermissionsEnforced::canCreateIn(photos())) << "the folder could not be made read-only";
        RenameNotes next;
        const QList<RenameNotes::Settled> settled = next.settleKilledRun();
        ASSERT_EQ(settled.size(), 1);
        EXPECT_TRUE(settled[0].wasParked);
        EXPECT_FALSE(settled[0].outcome.ok);
        ASSERT_TRUE(settled[0].outcome.error.has_value());
        EXPECT_TRUE(settled[0].outcome.error->contains(QStringLiteral("kestrovane-renaming-a.jpg")))
            << settled[0].outcome.error->toStdString();
        const FileItem e = listed(elsewhere + QStringLiteral("/e.jpg"));
        next.begin({e});
        EXPECT_EQ(next.rename(BatchRenameService(), e, elsewhere + QStringLiteral("/f.jpg")),
                  elsewhere + QStringLiteral("/f.jpg"));
        next.end();
    }
    ASSERT_EQ(::chmod(pathBytes(photos()).constData(), 0755), 0);
    EXPECT_EQ(folderEntries(photos()), (QStringList{"A.jpg", "c.jpg", "kestrovane-renaming-a.jpg"}));

    {
        RenameNotes after;
        const QList<RenameNotes::Settled> settled = after.settleKilledRun();
        ASSERT_EQ(settled.size(), 1);
        EXPECT_EQ(settled[0].move.from, at("a.jpg"));
        ASSERT_TRUE(settled[0].outcome.ok);
        ASSERT_EQ(settled[0].outcome.outputs.size(), 1);
        EXPECT_EQ(readFile(settled[0].outcome.outputs.first()), "a");
        after.end();
    }
    EXPECT_FALSE(QFile::exists(at("kestrovane-renaming-a.jpg")));
    RenameNotes last;
    EXPECT_TRUE(last.settleKilledRun().isEmpty());
}

} // namespace
