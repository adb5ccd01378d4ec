// SPDX-License-Identifier: MIT
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using kv::SafeWrite;
using namespace kv::test;

namespace {

// A write(2) that fills the disk after `budget` bytes.
SafeWrite::WriteFunction diskFullAfter(size_t budget) {
    auto left = std::make_shared<size_t>(budget);
    return [left](int fd, const void* data, size_t size) -> ssize_t {
        if (*left == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min(size, *left);
        *left -= n;
        return ::write(fd, data, n);
    };
}

class SafeWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        input = dir.filePath("photo.png");
        writeFile(input, "original input bytes");
        writeFile(dir.filePath("new.tmp"), "the replacement");
    }
    void TearDown() override { ::chmod(QFile::encodeName(dir.path()).constData(), 0755); }

    void expectInputIntact() const {
        EXPECT_EQ(readFile(input), QByteArray("original input bytes"));
    }
    // Only the files the test itself made: nothing temporary left behind.
    void expectNoStrayFiles(QStringList expected) const {
        expected.sort();
        EXPECT_EQ(folderEntries(dir.path()), expected);
    }

    QTemporaryDir dir;
    QString input;
};

TEST_F(SafeWriteTest, ReplacingWritesCompleteFileInOneStep) {
    SafeWrite().writeReplacing(input, "fresh");
    EXPECT_EQ(readFile(input), QByteArray("fresh"));
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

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
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
    EXPECT_THROW(SafeWrite().writeReplacing(input, "x"), kv::PlatformError);
    EXPECT_THROW(SafeWrite().replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.jpeg")), kv::PlatformError);
    expectInputIntact();
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

TEST_F(SafeWriteTest, ReplaceInputAtItsOwnPath) {
    SafeWrite().replaceInput(input, dir.filePath("new.tmp"), input);
    EXPECT_EQ(readFile(input), QByteArray("the replacement"));
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

TEST_F(SafeWriteTest, ReplaceInputAtAnotherPathRemovesInputOnlyAfterwards) {
    SafeWrite().replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.webp"));
    EXPECT_EQ(readFile(dir.filePath("photo.webp")), QByteArray("the replacement"));
    EXPECT_FALSE(QFile::exists(input));
}

TEST_F(SafeWriteTest, ReplaceInputNeverReplacesAnotherFile) {
    writeFile(dir.filePath("photo.webp"), "somebody else's file");
    EXPECT_THROW(SafeWrite().replaceInput(input, dir.filePath("new.tmp"), dir.filePath("photo.webp")),
                 kv::PlatformError);
    expectInputIntact();
    EXPECT_EQ(readFile(dir.filePath("photo.webp")), QByteArray("somebody else's file"));
    expectNoStrayFiles({"photo.png", "photo.webp", "new.tmp"});
}

TEST_F(SafeWriteTest, MissingSourceFailsWithoutTouchingAnything) {
    EXPECT_THROW(SafeWrite().replaceInput(input, dir.filePath("gone.tmp"), input), kv::PlatformError);
    expectInputIntact();
    expectNoStrayFiles({"photo.png", "new.tmp"});
}

TEST_F(SafeWriteTest, MoveNoReplace) {
    EXPECT_THROW(SafeWrite::moveNoReplace(dir.filePath("new.tmp"), input), kv::PlatformError);
    expectInputIntact();
    SafeWrite::moveNoReplace(dir.filePath("new.tmp"), dir.filePath("moved"));
    EXPECT_EQ(readFile(dir.filePath("moved")), QByteArray("the replacement"));
    EXPECT_FALSE(QFile::exists(dir.filePath("new.tmp")));
}

TEST_F(SafeWriteTest, MakeFolderCreatesParentsAndReportsFailure) {
    SafeWrite::makeFolder(dir.filePath("a/b/c"));
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    EXPECT_THROW(SafeWrite::makeFolder(input + "/sub"), kv::PlatformError); // a file is in the way
}

} // namespace
