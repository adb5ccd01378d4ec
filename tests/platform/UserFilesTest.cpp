// SPDX-License-Identifier: MIT
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/UserFiles.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace userfiles = kv::userfiles;
using kv::PlatformError;

namespace {

class UserFilesTest : public ::testing::Test {
protected:
    QString makeFifo(const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_EQ(::mkfifo(path.toUtf8().constData(), 0600), 0);
        return path;
    }
    kv::test::RawNamesTemporaryDir dir; // one test names a file in bytes that are not UTF-8
};

// A FIFO nobody writes to: a blocking open or read would never return, so each of these finishing at all is
// the test; the results say the FIFO was refused.
TEST_F(UserFilesTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    const QString fifo = makeFifo(QStringLiteral("pipe.png"));
    EXPECT_FALSE(userfiles::isRegularFile(fifo));
    EXPECT_TRUE(userfiles::exists(fifo));
    EXPECT_FALSE(userfiles::regularFileSize(fifo));
    EXPECT_TRUE(userfiles::readHead(fifo, 4096).isEmpty());
    EXPECT_FALSE(userfiles::tryRead(fifo));
    try {
        userfiles::read(fifo);
        FAIL() << "a FIFO was read";
    } catch (const PlatformError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("not a regular file"))) << error.message().toStdString();
    }
}

TEST_F(UserFilesTest, AFifoWithAWriterIsStillRefused) {
    // A writer that keeps the pipe open: a reader that accepted it would wait for an end that never comes.
    const QString fifo = makeFifo(QStringLiteral("open.png"));
    const int reader = ::open(fifo.toUtf8().constData(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(fifo.toUtf8().constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "\x89PNG", 4), 4);
    EXPECT_FALSE(userfiles::tryRead(fifo));
    EXPECT_TRUE(userfiles::readHead(fifo, 4).isEmpty());
    ::close(writer);
    ::close(reader);
}

TEST_F(UserFilesTest, FoldersSocketsAndDevicesAreNoFiles) {
    const QString socketPath = dir.filePath(QStringLiteral("s.png"));
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = socketPath.toUtf8();
    ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const QString& path : {dir.path(), socketPath, QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(userfiles::isRegularFile(path));
        EXPECT_FALSE(userfiles::tryRead(path));
        EXPECT_TRUE(userfiles::readHead(path, 16).isEmpty());
    }
    ::close(s);
}

TEST_F(UserFilesTest, ReadsRegularFilesWholeOrTheirStart) {
    const QString path = dir.filePath(QStringLiteral("a.bin"));
    kv::test::writeFile(path, QByteArray(100000, 'x') + "end");
    EXPECT_TRUE(userfiles::isRegularFile(path));
    EXPECT_EQ(userfiles::regularFileSize(path), 100003);
    EXPECT_EQ(userfiles::read(path).size(), 100003);
    EXPECT_EQ(userfiles::readHead(path, 10), QByteArray(10, 'x'));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    kv::test::writeFile(empty, {});
    EXPECT_EQ(userfiles::tryRead(empty), QByteArray());
}

TEST_F(UserFilesTest, ALimitRefusesLargerFilesAndMissingFilesSayWhy) {
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    kv::test::writeFile(path, QByteArray(1000, 'x'));
    EXPECT_FALSE(userfiles::tryRead(path, 999));
    EXPECT_TRUE(userfiles::tryRead(path, 1000));
    try {
        userfiles::read(dir.filePath(QStringLiteral("missing.png")));
        FAIL() << "a missing file was read";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
}

TEST_F(UserFilesTest, NamesThatAreNotUtf8AreReadByTheirBytes) {
    const QByteArray raw = QFile::encodeName(dir.path()) + "/bad\xFF\xFEname.png";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "PNGDATA", 7), 7);
    ::close(fd);
    const QString path = kv::pathFromBytes(raw);
    EXPECT_TRUE(userfiles::isRegularFile(path));
    EXPECT_EQ(userfiles::read(path), QByteArray("PNGDATA"));
}

// Changes a file in ways that leave its bytes as they were.
void setAttribute(const QString& file) {
    if (::setxattr(file.toUtf8().constData(), "user.kv.tag", "blue", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes here";
}
void setTimes(const QString& file, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.toUtf8().constData(), times, 0), 0);
}

// The fingerprint a job notes of a file it will replace tells it whether the file is still the one it read: the
// same inode with the same bytes. Any change of the bytes shows, even one that puts back the size and times, or
// one made to the file a link leads to; what leaves the bytes as they were (a reading, a chmod, a hard link as a
// backup makes, an attribute, the times alone) is no change, whatever the times and change time say.
TEST_F(UserFilesTest, AFingerprintFollowsTheFileAndItsBytesNotItsTimes) {
    const auto renameNewOver = [](const QByteArray& bytes) {
        return [bytes](const QString& file) {
            kv::test::writeFile(file + ".new", bytes);
            ASSERT_EQ(::rename((file + ".new").toUtf8().constData(), file.toUtf8().constData()), 0);
        };
    };
    const struct {
        const char* name;
        bool throughLink;
        std::function<void(const QString& file)> meanwhile;
        bool unchanged;
    } cases[] = {
        {"read", false, [](const QString& file) { EXPECT_EQ(kv::test::readFile(file), "original"); }, true},
        {"read through a link", true, [](const QString& file) { EXPECT_EQ(kv::test::readFile(file), "original"); }, true},
        {"its permissions changed", false,
         [](const QString& file) { ASSERT_EQ(::chmod(file.toUtf8().constData(), 0600), 0); }, true},
        {"a hard link made to it", false,
         [](const QString& file) {
             ASSERT_EQ(::link(file.toUtf8().constData(), (file + ".backup").toUtf8().constData()), 0);
         },
         true},
        {"its times set to others", false, [](const QString& file) { setTimes(file, 1000000000); }, true},
        {"the same bytes written again in place", false,
         [](const QString& file) { kv::test::rewriteKeepingTimes(file, "original"); }, true},
        {"the file a link leads to given other permissions", true,
         [](const QString& file) { ASSERT_EQ(::chmod(file.toUtf8().constData(), 0600), 0); }, true},
        {"rewritten in place, size and times put back", false,
         [](const QString& file) { kv::test::rewriteKeepingTimes(file, "ORIGINAL"); }, false},
        {"rewritten in place, times then set to others", false,
         [](const QString& file) {
             kv::test::writeFile(file, "another picture");
             setTimes(file, 1000000000);
         },
         false},
        {"a new file of the same bytes renamed over it", false, renameNewOver("original"), false},
        {"deleted", false, [](const QString& file) { ASSERT_EQ(::unlink(file.toUtf8().constData()), 0); }, false},
        {"the file a link leads to renamed over", true, renameNewOver("original"), false},
        {"the file a link leads to rewritten, times put back", true,
         [](const QString& file) { kv::test::rewriteKeepingTimes(file, "ORIGINAL"); }, false},
        // Last: where the file system keeps no user attributes, the test ends here.
        {"an attribute set", false, setAttribute, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        const QString link = dir.filePath(QStringLiteral("link.jpg"));
        for (const QString& name : {file, link, file + ".backup"})
            QFile::remove(name);
        kv::test::writeFile(file, "original");
        setTimes(file, 1500000000);
        ASSERT_TRUE(!c.throughLink || QFile::link(file, link));
        const QString given = c.throughLink ? link : file;
        const QByteArray noted = userfiles::fingerprint(given);
        ASSERT_FALSE(noted.isEmpty());
        c.meanwhile(file);
        if (IsSkipped())
            return;
        EXPECT_EQ(userfiles::unchangedSince(given, noted), c.unchanged);
    }
}

// A note that older versions kept (device, inode, size and times; for a link, " -> " and its target's) cannot
// show the bytes are the same: it proves nothing, and the file reads as changed rather than as the one read.
TEST_F(UserFilesTest, ANoteOfTimesProvesNothing) {
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    kv::test::writeFile(file, "original");
    struct stat info {};
    ASSERT_EQ(::stat(file.toUtf8().constData(), &info), 0);
    const QByteArray older = QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino))
                             + ':' + QByteArray::number(qint64(info.st_size)) + ':'
                             + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.'
                             + QByteArray::number(qint64(info.st_mtim.tv_nsec));
    EXPECT_FALSE(userfiles::unchangedSince(file, older));
    EXPECT_FALSE(userfiles::unchangedSince(file, older + ':' + QByteArray::number(qint64(info.st_ctim.tv_sec)) + ".0"));
    EXPECT_TRUE(userfiles::unchangedSince(file, userfiles::fingerprint(file)));
}

// What a result held, noted before it took a file's place, tells that result from anything else at the path:
// the same bytes (through a link too, whatever the mode), and nothing else, not even bytes of the same size.
TEST_F(UserFilesTest, AContentNoteTellsTheBytesItWasTakenOf) {
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    const QString link = dir.filePath(QStringLiteral("link.jpg"));
    kv::test::writeFile(file, "compressed");
    const QByteArray note = userfiles::contentNote("compressed");
    EXPECT_TRUE(userfiles::isContentNote(note));
    EXPECT_EQ(userfiles::contentNoteOfFile(file), note);
    ASSERT_EQ(::chmod(file.toUtf8().constData(), 0400), 0);
    EXPECT_TRUE(userfiles::holds(file, note));
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_TRUE(userfiles::holds(link, note));
    EXPECT_FALSE(userfiles::holds(file, userfiles::contentNote("COMPRESSED")));
    EXPECT_FALSE(userfiles::holds(file, userfiles::contentNote("compressed, and more")));
    EXPECT_FALSE(userfiles::holds(file, userfiles::fingerprint(file))) << "a fingerprint is no note of content";
    EXPECT_FALSE(userfiles::holds(dir.filePath(QStringLiteral("missing.jpg")), note));
    EXPECT_TRUE(userfiles::contentNoteOfFile(dir.filePath(QStringLiteral("missing.jpg"))).isEmpty());
}

} // namespace
