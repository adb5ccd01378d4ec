// SPDX-License-Identifier: MIT
#include "platform/PlatformError.h"
#include "platform/StreamingFile.h"
#include "platform/TemporaryLedger.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <unistd.h>

using kv::PlatformError;
using kv::StreamingFile;
using namespace kv::test;

namespace {

TEST(StreamingFileTest, GrowsUnderAHiddenNameAndAppearsOnlyWhenPlaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    StreamingFile file(dir.path());
    file.write(QByteArrayView("hello "));
    file.write(QByteArrayView("world"));
    file.seek(0);
    file.write(QByteArrayView("J"));
    // "hello " plus "world" is 11 bytes. Seeking to 0 and writing "J" overwrites the h, so the
    // size stays 11.
    EXPECT_EQ(file.size(), 11);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(folderEntries(dir.path()).size(), 1);
    // Before placing, the folder holds exactly one entry, a dot-named temporary file, and nothing
    // at out.bin.
    EXPECT_TRUE(folderEntries(dir.path()).first().startsWith(u'.'));

    ASSERT_TRUE(file.placeNew(path));
    EXPECT_EQ(readFile(path), QByteArray("Jello world"));
    // After placing, only out.bin is left, so the temporary file took the new name and left no
    // copy behind.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("out.bin")});
    // A new file gets the usual permissions, not mkstemp's private ones.
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOther);
}

// The file being written is noted in the process's ledger, so quitting removes it, until it has its name or is
// dropped.
TEST(StreamingFileTest, TheTemporaryIsNotedUntilPlacedOrDropped) {
    QTemporaryDir dir;
    kv::TemporaryLedger& ledger = kv::TemporaryLedger::process();
    // The ledger belongs to the whole process, so counts are compared with the value taken at the
    // start.
    const qsizetype before = ledger.count();
    {
        StreamingFile dropped(dir.path());
        dropped.write(QByteArrayView("partial"));
        EXPECT_EQ(ledger.count(), before + 1);
    }
    // Destroying the unplaced file at the end of the block takes its entry out of the ledger.
    EXPECT_EQ(ledger.count(), before);
    StreamingFile placed(dir.path());
    placed.write(QByteArrayView("whole"));
    EXPECT_EQ(ledger.count(), before + 1);
    ASSERT_TRUE(placed.placeNew(dir.filePath(QStringLiteral("whole.txt"))));
    EXPECT_EQ(ledger.count(), before);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("whole.txt")});
}

TEST(StreamingFileTest, NeverReplacesAFileAndCanTryAnotherName) {
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("taken.txt"));
    writeFile(taken, "precious");
    {
        StreamingFile file(dir.path());
        file.write(QByteArrayView("new"));
        // A taken name makes placeNew return false rather than throw, and the file stays usable
        // for another name.
        EXPECT_FALSE(file.placeNew(taken));
        EXPECT_EQ(readFile(taken), QByteArray("precious"));
        ASSERT_TRUE(file.placeNew(dir.filePath(QStringLiteral("free.txt"))));
    }
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("free.txt"))), QByteArray("new"));
    // After the block, only the two named files remain, so no temporary file is left.
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{QStringLiteral("free.txt"), QStringLiteral("taken.txt")}));
}

TEST(StreamingFileTest, AFileDroppedUnplacedLeavesNothing) {
    QTemporaryDir dir;
    {
        StreamingFile file(dir.path());
        file.write(QByteArrayView("partial"));
    }
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

TEST(StreamingFileTest, AFullDiskIsThePlatformsErrorAndLeavesNothing) {
    QTemporaryDir dir;
    try {
        // The write of 20 bytes runs past the four allowed. The constructor sits inside the try so
        // the file is destroyed during unwinding, which leaves the folder empty.
        StreamingFile file(dir.path(), diskFullAfter(4));
        file.write(QByteArrayView("more than four bytes"));
        FAIL() << "the write should fail";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), ENOSPC);
        EXPECT_TRUE(error.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

TEST(StreamingFileTest, AMissingFolderIsThePlatformsError) {
    QTemporaryDir dir;
    try {
        // The folder does not exist, so the constructor itself throws with ENOENT.
        StreamingFile file(dir.filePath(QStringLiteral("gone")));
        FAIL() << "the file should not be created";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
}

} // namespace
