// SPDX-License-Identifier: MIT
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/UserFiles.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

} // namespace
