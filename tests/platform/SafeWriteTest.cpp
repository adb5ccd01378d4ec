// SPDX-License-Identifier: MIT
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "support/PermissionsEnforced.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kv::SafeWrite;
using namespace kv::test;

namespace {

// Each test starts in a fresh temporary folder holding photo.png ("original input bytes") and
// new.tmp ("the replacement"), the two names most tests expect to be the only entries at the end.
class SafeWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        input = dir.filePath("photo.png");
        writeFile(input, "original input bytes");
        writeFile(dir.filePath("new.tmp"), "the replacement");
    }
    // Some tests make the folder read-only (0555) or sticky (01777), so its mode is restored to
    // 0755 before the temporary folder and its files are removed.
    void TearDown() override { ::chmod(QFile::encodeName(dir.path()).constData(), 0755); }

    void expectInputIntact() const {
        EXPECT_EQ(readFile(input), QByteArray("original input bytes"));
    }
    // Only the files the test itself made: nothing temporary left behind.
    void expectNoStrayFiles(QStringList expected) const {
        // Tests list names in any order, so the expected list is sorted before it is compared with
        // the folder's entries.
        expected.sort();
        EXPECT_EQ(folderEntries(dir.path()), expected);
    }

    QTemporaryDir dir;
    QString input;
};

// The input ends up holding exactly the new bytes, and the folder holds only the two fixture
// files, so no temporary file is left beside it.
TEST_F(SafeWriteTest, ReplacingWritesCompleteFileInOneStep) {
    SafeWrite().writeReplacing(input, "fresh");
    EXPECT_EQ(readFile(input), QByteArray("fresh"));
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

// A taken name must fail with EEXIST, leave the name's bytes untouched and leave no temporary file
// behind. The later write to a free name shows that the refusal came from the name alone.
TEST_F(SafeWriteTest, NewRefusesTakenNameAndLeavesItAlone) {
    try {
        SafeWrite().writeNew(input, "intruder");
        FAIL() << "a taken name was overwritten";
    } catch (const kv::PlatformError& error) {
        EXPECT_EQ(error.code(), EEXIST);
    }
    expectInputIntact();
    expectNoStrayFiles({"photo.png", "new.tmp"});

    SafeWrite().writeNew(dir.filePath("other.png"), "ok");
    EXPECT_EQ(readFile(dir.filePath("other.png")), QByteArray("ok"));
}

TEST_F(SafeWriteTest, DiskFullKeepsTheInputAndLeavesNoTemporary) {
    // The three calls cover writing bytes over the input, placing new.tmp at the input's own path,
    // and placing it under another name. Each call must throw and leave photo.png as it was, and
    // no photo.webp may remain at the end.
    const SafeWrite fullDisk(diskFullAfter(4));
    EXPECT_THROW(fullDisk.writeReplacing(input, "a much longer replacement"), kv::PlatformError);
    expectInputIntact();
    EXPECT_THROW(fullDisk.replaceInput(input, dir.filePath("new.tmp"), input), kv::PlatformError);
    expectInputIntact();
    EXPECT_THROW(fullDisk.replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.webp")), kv::PlatformError);
    expectInputIntact();
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

TEST_F(SafeWriteTest, ReadOnlyFolderKeepsTheInput) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
    const PermissionsEnforced enforced;
    // If files can still be created in the folder, the failures below would prove nothing, so the
    // test stops here.
    ASSERT_FALSE(PermissionsEnforced::canCreateIn(dir.path())) << "the folder could not be made read-only";

    EXPECT_THROW(SafeWrite().writeReplacing(input, "x"), kv::PlatformError);
    EXPECT_THROW(SafeWrite().writeNew(dir.filePath("other.png"), "x"), kv::PlatformError);
    EXPECT_THROW(SafeWrite().replaceInput(input, dir.filePath("new.tmp"), input), kv::PlatformError);
    EXPECT_THROW(SafeWrite().replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.jpeg")), kv::PlatformError);
    expectInputIntact();
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

// new.tmp is still listed afterwards, so replacing the input leaves the source file where it was
// and only the input's bytes change.
TEST_F(SafeWriteTest, ReplaceInputAtItsOwnPath) {
    SafeWrite().replaceInput(input, dir.filePath("new.tmp"), input);
    EXPECT_EQ(readFile(input), QByteArray("the replacement"));
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

// The replacement appears under the new name, and only then is the input removed, so the old name
// no longer exists.
TEST_F(SafeWriteTest, ReplaceInputAtAnotherPathRemovesInputOnlyAfterwards) {
    SafeWrite().replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.webp"));
    EXPECT_EQ(readFile(dir.filePath("photo.webp")), QByteArray("the replacement"));
    EXPECT_FALSE(QFile::exists(input));
}

TEST_F(SafeWriteTest, ReplacementKeepsTheFilesPermissions) {
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        // Only the permission bits are compared; the file-type bits from st_mode are masked off.
        return info.st_mode & 0777;
    };
    const auto setMode = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    // Each of the three replacement routes gets a different mode, so a route cannot pass by
    // keeping a mode left over from the previous step.
    setMode(input, 0600);
    SafeWrite().writeReplacing(input, "fresh");
    EXPECT_EQ(modeOf(input), 0600u);

    setMode(input, 0640);
    SafeWrite().replaceInput(input, dir.filePath("new.tmp"), input);
    EXPECT_EQ(modeOf(input), 0640u);

    setMode(input, 0604);
    SafeWrite().replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.webp"));
    EXPECT_EQ(modeOf(dir.filePath("photo.webp")), 0604u);

    // A new file beside them gets the usual permissions, not a neighbour's.
    const mode_t mask = ::umask(0022);
    SafeWrite().writeNew(dir.filePath("fresh.png"), "x");
    ::umask(mask);
    // The expected 0644 is 0666 minus the umask 0022 set just above, which differs from the 0604
    // of the photo.webp beside it.
    EXPECT_EQ(modeOf(dir.filePath("fresh.png")), 0644u);
}

// Replacing the input under another name must refuse when a file already has that name. Both files
// keep their bytes, and no temporary file is left.
TEST_F(SafeWriteTest, ReplaceInputNeverReplacesAnotherFile) {
    writeFile(dir.filePath("photo.webp"), "somebody else's file");
    EXPECT_THROW(SafeWrite().replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.webp")),
                 kv::PlatformError);
    expectInputIntact();
    EXPECT_EQ(readFile(dir.filePath("photo.webp")), QByteArray("somebody else's file"));
    expectNoStrayFiles({"photo.png", "photo.webp", "new.tmp"});
}

TEST_F(SafeWriteTest, AnOriginalThatCannotBeRemovedKeepsItsPlaceAlone) {
    // Another user's file in a sticky folder (as the temporary folder is): anyone may add a file beside it,
    // only its owner may remove it. The new file must not stay beside the original.
    for (const QString& path : {input, dir.path()})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const PermissionsEnforced enforced;
    try {
        SafeWrite().replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.jpeg"));
        FAIL() << "another user's file was replaced";
    } catch (const kv::PlatformError& error) {
        // The error is EPERM and names the input, which is the file that could not be removed.
        EXPECT_EQ(error.code(), EPERM);
        EXPECT_TRUE(error.message().contains(input)) << error.message().toStdString();
    }
    expectInputIntact();
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

// A check that refuses just before the input goes leaves it as it is, and nothing of the new file anywhere: not at
// its name, not beside it. The check may stop the placing, or, replacing at another path, the removal once the new
// file is placed.
TEST_F(SafeWriteTest, ARefusedCheckLeavesTheInputAndNoNewFile) {
    // A type of its own lets EXPECT_THROW tell the check's refusal apart from a PlatformError
    // raised by SafeWrite.
    struct Refused {};
    const struct {
        const char* name;
        int refusedCall; // the first call of the check that throws
        std::function<void(const SafeWrite&, const SafeWrite::BeforeReplacing&)> replace;
    } cases[] = {
        {"bytes over it", 1, [&](const SafeWrite& w, const auto& check) { w.writeReplacing(input, "fresh", check); }},
        {"a file over it", 1,
         [&](const SafeWrite& w, const auto& check) { w.commitReplacing(dir.filePath("new.tmp"), input, check); }},
        {"at its own path", 1,
         [&](const SafeWrite& w, const auto& check) { w.replaceInput(input, dir.filePath("new.tmp"), input, check); }},
        {"at another path, before placing", 1,
         [&](const SafeWrite& w, const auto& check) {
             w.replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.webp"), check);
         }},
        {"at another path, placed, before the removal", 2,
         [&](const SafeWrite& w, const auto& check) {
             w.replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.webp"), check);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // The check throws from call refusedCall onward. For example, with refusedCall = 2, the
        // first call before placing passes and the second, before the input's removal, throws;
        // calls then equals 2.
        const auto check = [&] {
            if (++calls >= c.refusedCall)
                throw Refused{};
        };
        EXPECT_THROW(c.replace(SafeWrite(), check), Refused);
        // calls equal to refusedCall proves that SafeWrite ran the check exactly that many times
        // before it gave up.
        EXPECT_EQ(calls, c.refusedCall);
        expectInputIntact();
        // Every case must restore the same two files, or the next case in the loop would start
        // from a different folder.
        expectNoStrayFiles({"photo.png", "new.tmp"});
    }
}

TEST_F(SafeWriteTest, MissingSourceFailsWithoutTouchingAnything) {
    // gone.tmp does not exist, so the call fails before anything at the input's name changes.
    EXPECT_THROW(SafeWrite().replaceInput(input, dir.filePath("gone.tmp"), input), kv::PlatformError);
    expectInputIntact();
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

TEST_F(SafeWriteTest, MoveNoReplace) {
    // The input's name is taken, so the move must throw and leave photo.png as it was. The second
    // move goes to a free name and takes new.tmp away.
    EXPECT_THROW(SafeWrite::moveNoReplace(dir.filePath("new.tmp"), input), kv::PlatformError);
    expectInputIntact();
    SafeWrite::moveNoReplace(dir.filePath("new.tmp"), dir.filePath("moved"));
    EXPECT_EQ(readFile(dir.filePath("moved")), QByteArray("the replacement"));
    EXPECT_FALSE(QFile::exists(dir.filePath("new.tmp")));
}

TEST_F(SafeWriteTest, MakeFolderCreatesParentsAndReportsFailure) {
    SafeWrite::makeFolder(dir.filePath("a/b/c"));
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    // A path component that is a regular file cannot become a folder, so makeFolder must throw.
    EXPECT_THROW(SafeWrite::makeFolder(input + "/sub"), kv::PlatformError); // a file is in the way
}

} // namespace
