// SPDX-License-Identifier: MIT
#include "platform/JobTemporaryFolder.h"
#include "platform/Leftovers.h"
#include "platform/Localization.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "support/FullFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace leftovers = kv::leftovers;
using namespace std::chrono_literals;
using namespace kv::test;

namespace {

TEST(LeftoverNames, OnlyOurOwnPatternsCount) {
    struct Case {
        const char* name;
        bool temporary;
        bool jobFolder;
    };
    const Case cases[] = {
        {".photo.png.kv-a1B2c3", true, false},
        {".x.kv-ABCDEF", true, false},
        {"photo.png.kv-a1B2c3", false, false}, // not hidden: not a name we give
        {".photo.png.kv-a1B2c", false, false},
        {".photo.png", false, false},
        {".kv-a1B2c3", false, false},
        {"kestrovane-convert-a1B2c3", false, true},
        {"kestrovane-resize-Zz9Yy8", false, true},
        {"kestrovane-convert", false, false},
        {"kestrovane-Convert-a1B2c3", false, false},
        {"my-kestrovane-convert-a1B2c3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(leftovers::isTemporaryFileName(QString::fromLatin1(c.name)), c.temporary);
        EXPECT_EQ(leftovers::isJobFolderName(QString::fromLatin1(c.name)), c.jobFolder);
    }
}

class LeftoversTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(LeftoversTest, StaleTemporariesGoAndEverythingElseStays) {
    writeFile(path(QStringLiteral(".photo.png.kv-a1B2c3")), "half a file");          // a killed writer's
    writeFile(path(QStringLiteral("photo.png")), "the original");
    writeFile(path(QStringLiteral(".photo.png")), "someone's hidden file");
    writeFile(path(QStringLiteral("notes.kv-a1B2c3")), "not hidden, not ours");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".folder.kv-a1B2c3")));         // a folder is never ours
    const QString linkTarget = path(QStringLiteral("target.png"));
    writeFile(linkTarget, "target");
    ASSERT_EQ(::symlink("target.png", path(QStringLiteral(".link.kv-a1B2c3")).toUtf8().constData()), 0);

    const QStringList removed = leftovers::removeStaleTemporaryFiles(dir.path(), 0s);
    EXPECT_EQ(removed, QStringList{path(QStringLiteral(".photo.png.kv-a1B2c3"))});
    EXPECT_EQ(folderEntries(dir.path()),
              (QStringList{QStringLiteral(".folder.kv-a1B2c3"), QStringLiteral(".link.kv-a1B2c3"),
                           QStringLiteral(".photo.png"), QStringLiteral("notes.kv-a1B2c3"), QStringLiteral("photo.png"),
                           QStringLiteral("target.png")}));
}

TEST_F(LeftoversTest, ATemporaryInUseOrJustWrittenStays) {
    // A writer that holds its lock (as SafeWrite does while it writes).
    const QString inUse = path(QStringLiteral(".big.tiff.kv-Q1w2E3"));
    writeFile(inUse, "being written");
    const int fd = ::open(inUse.toUtf8().constData(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // One that was just closed, on its way to being renamed into place.
    const QString fresh = path(QStringLiteral(".fresh.png.kv-R4t5Y6"));
    writeFile(fresh, "complete");

    EXPECT_TRUE(leftovers::removeStaleTemporaryFiles(dir.path(), 60s).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(fresh));
    // With no quiet period the unlocked one counts as stale; the locked one never does.
    EXPECT_EQ(leftovers::removeStaleTemporaryFiles(dir.path(), 0s), QStringList{fresh});
    EXPECT_TRUE(QFileInfo::exists(inUse));
    ::close(fd);
}

class JobFolderSweep : public LeftoversTest {
protected:
    const ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(dir.path())};
};

TEST_F(JobFolderSweep, ALiveJobsFolderStaysAndAnAbandonedOneGoes) {
    const kv::JobTemporaryFolder live(QStringLiteral("convert"));
    writeFile(live.filePath(QStringLiteral("intermediate.png")), "in use");
    const QString abandoned = path(QStringLiteral("kestrovane-resize-a1B2c3"));
    ASSERT_TRUE(QDir().mkpath(abandoned + QStringLiteral("/0")));
    writeFile(abandoned + QStringLiteral("/0/AppIcon.png"), "left by a killed job");
    // A name that is not UTF-8 inside it (a resized file named after its source) goes with it.
    const QByteArray raw = QFile::encodeName(abandoned) + "/0/bad\xFF.png";
    ::close(::open(raw.constData(), O_WRONLY | O_CREAT, 0644));
    ASSERT_EQ(::access(raw.constData(), F_OK), 0);
    const QString unrelated = path(QStringLiteral("other-app-a1B2c3"));
    ASSERT_TRUE(QDir().mkpath(unrelated));

    const QStringList removed = leftovers::removeStaleJobFolders(dir.path(), 0s);
    EXPECT_EQ(removed, QStringList{abandoned});
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_TRUE(QFileInfo::exists(live.filePath(QStringLiteral("intermediate.png"))));
    EXPECT_TRUE(QFileInfo(unrelated).isDir());
}

TEST_F(JobFolderSweep, SafeWriteHoldsItsTemporaryWhileWriting) {
    // The write function runs while the temporary exists: a sweep at that moment must not take it.
    const QString target = path(QStringLiteral("out.png"));
    QStringList sweptMeanwhile;
    const kv::SafeWrite writer([&](int fd, const void* data, size_t size) {
        sweptMeanwhile += leftovers::removeStaleTemporaryFiles(dir.path(), 0s);
        return ::write(fd, data, size);
    });
    writer.writeReplacing(target, "complete");
    EXPECT_TRUE(sweptMeanwhile.isEmpty());
    EXPECT_EQ(readFile(target), "complete");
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
