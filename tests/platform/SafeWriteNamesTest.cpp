// SPDX-License-Identifier: MIT
// SafeWrite with files that belong to someone else, names at the file system's length limit and names that are
// not UTF-8.
#include "platform/PathBytes.h"
#include "platform/SafeWrite.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kv::SafeWrite;
using namespace kv::test;

namespace {

// A file's owner and group.
std::pair<uid_t, gid_t> ownerOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(kv::pathBytes(path).constData(), &info), 0);
    return {info.st_uid, info.st_gid};
}

class SafeWriteNamesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    kv::test::RawNamesTemporaryDir dir; // one test names a folder in bytes that are not UTF-8
};

// The three ways an existing file is written over; each must leave the file with its owner.
enum class Replacement { WriteReplacing, CommitReplacing, ReplaceInputSamePath, ReplaceInputOtherPath };

class OwnerKept : public SafeWriteNamesTest, public ::testing::WithParamInterface<Replacement> {};

TEST_P(OwnerKept, AReplacedFileStaysItsOwnersWhenRootReplacesIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    constexpr uid_t testUser = 4242;
    constexpr gid_t testGroup = 4343;
    const QString input = path(QStringLiteral("photo.png"));
    writeFile(input, "old");
    ASSERT_EQ(::chown(input.toUtf8().constData(), testUser, testGroup), 0);
    ASSERT_EQ(::chmod(input.toUtf8().constData(), 0640), 0);
    const QString finished = path(QStringLiteral("finished"));
    writeFile(finished, "new");

    QString output = input;
    const SafeWrite writer;
    switch (GetParam()) {
    case Replacement::WriteReplacing:
        writer.writeReplacing(input, "new");
        break;
    case Replacement::CommitReplacing:
        writer.commitReplacing(finished, input);
        break;
    case Replacement::ReplaceInputSamePath:
        writer.replaceInput(input, finished, input);
        break;
    case Replacement::ReplaceInputOtherPath:
        output = path(QStringLiteral("photo.webp"));
        writer.replaceInput(input, finished, output);
        break;
    }
    EXPECT_EQ(readFile(output), "new");
    EXPECT_EQ(ownerOf(output), std::make_pair(testUser, testGroup));
    struct stat info {};
    ASSERT_EQ(::stat(output.toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

INSTANTIATE_TEST_SUITE_P(Ways, OwnerKept,
                         ::testing::Values(Replacement::WriteReplacing, Replacement::CommitReplacing,
                                           Replacement::ReplaceInputSamePath, Replacement::ReplaceInputOtherPath));

TEST_F(SafeWriteNamesTest, ANewFileIsTheWritersOwn) {
    const QString output = path(QStringLiteral("new.png"));
    SafeWrite().writeNew(output, "x");
    EXPECT_EQ(ownerOf(output), std::make_pair(::geteuid(), ::getegid()));
}

// Names of 245 to 255 bytes: the temporary file beside them must fit as well. Multi-byte names are cut
// between characters.
TEST_F(SafeWriteNamesTest, NamesUpToTheLengthLimitAreWrittenAndReplaced) {
    const QString accent = QString::fromUtf8("\xC3\xA9");
    for (const QString& name : {QString(251, QLatin1Char('a')) + QStringLiteral(".png"),
                                QString(241, QLatin1Char('b')) + QStringLiteral(".png"),
                                accent.repeated(125) + QStringLiteral(".png")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_LE(name.toUtf8().size(), 255);
        const QString target = path(name);
        SafeWrite().writeNew(target, "first");
        SafeWrite().writeReplacing(target, "second");
        const QString finished = path(QStringLiteral("done"));
        writeFile(finished, "third");
        SafeWrite().replaceInput(target, finished, target);
        EXPECT_EQ(readFile(target), "third");
    }
    // Nothing but the written files (and the last finished file) is left in the folder.
    EXPECT_EQ(folderEntries(dir.path()).size(), 4);
}

TEST_F(SafeWriteNamesTest, NamesThatAreNotUtf8AreWrittenUnderTheirOwnBytes) {
    const QByteArray folderBytes = QFile::encodeName(dir.path()) + "/caf\xE9";
    const QString folder = kv::pathFromBytes(folderBytes);
    SafeWrite::makeFolder(folder + QStringLiteral("/sub"));
    const QString output = kv::pathFromBytes(folderBytes + "/sub/bad\xFF\xFEname.webp");
    SafeWrite().writeReplacing(output, "bytes");
    const int fd = ::open((folderBytes + "/sub/bad\xFF\xFEname.webp").constData(), O_RDONLY);
    ASSERT_GE(fd, 0) << "the file is not under the name it was given";
    char buffer[8] = {};
    EXPECT_EQ(::read(fd, buffer, sizeof buffer), 5);
    ::close(fd);
}

} // namespace
