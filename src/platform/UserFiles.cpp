// SPDX-License-Identifier: MIT
#include "platform/UserFiles.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::userfiles {
namespace {

QString cannotRead(const QString& path) { return QStringLiteral("Cannot read \"%1\"").arg(path); }

// Closes the descriptor on every path out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens a regular file for reading; -1 with errno set otherwise (EINVAL for anything but a regular file).
// O_NONBLOCK keeps the open itself from waiting for a FIFO's writer; it is cleared again for the read.
int openRegular(const QString& path, struct stat& info) {
    const QByteArray name = pathBytes(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        const int error = statted ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads up to `limit` bytes; false with errno on a read error.
bool readUpTo(int fd, qint64 limit, qint64 sizeHint, QByteArray& out) {
    out.reserve(qsizetype(std::min(limit, std::max<qint64>(sizeHint, 0)) + 1));
    char buffer[1 << 16];
    while (out.size() < limit) {
        const qint64 wanted = std::min<qint64>(sizeof buffer, limit - out.size());
        const ssize_t n = ::read(fd, buffer, size_t(wanted));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        out.append(buffer, n);
    }
    return true;
}

} // namespace

bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(pathBytes(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const QString& path) {
    struct stat info {};
    return ::stat(pathBytes(path).constData(), &info) == 0;
}

std::optional<qint64> regularFileSize(const QString& path) {
    struct stat info {};
    if (::stat(pathBytes(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}

QByteArray read(const QString& path, qint64 limit) {
    struct stat info {};
    Descriptor file{openRegular(path, info)};
    if (file.fd < 0) {
        if (errno == EINVAL)
            throw PlatformError(cannotRead(path) + QStringLiteral(": not a regular file"), EINVAL);
        throw PlatformError::fromErrno(cannotRead(path), errno);
    }
    if (info.st_size > limit)
        throw PlatformError(cannotRead(path) + QStringLiteral(": file too large"), EFBIG);
    QByteArray bytes;
    // One byte past the limit tells a file that grew while it was read.
    if (!readUpTo(file.fd, limit + 1, info.st_size, bytes))
        throw PlatformError::fromErrno(cannotRead(path), errno);
    if (bytes.size() > limit)
        throw PlatformError(cannotRead(path) + QStringLiteral(": file too large"), EFBIG);
    return bytes;
}

std::optional<QByteArray> tryRead(const QString& path, qint64 limit) {
    try {
        return read(path, limit);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
}

QByteArray readHead(const QString& path, qint64 length) {
    struct stat info {};
    Descriptor file{openRegular(path, info)};
    QByteArray bytes;
    if (file.fd < 0 || !readUpTo(file.fd, length, length, bytes))
        return {};
    return bytes;
}

int openForReading(const QString& path) {
    struct stat info {};
    return openRegular(path, info);
}

} // namespace kv::userfiles
