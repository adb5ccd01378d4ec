// SPDX-License-Identifier: MIT
#include "platform/SafeWrite.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace kv {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Closes and removes a temporary file unless released.
class TemporaryFile {
public:
    TemporaryFile(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    ~TemporaryFile() {
        closeFd();
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    const QByteArray& path() const { return m_path; }
    int closeFd() {
        int rc = 0;
        if (m_fd >= 0)
            rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }
    QByteArray release() { return std::exchange(m_path, QByteArray()); }

private:
    int m_fd;
    QByteArray m_path;
};

void writeAll(const SafeWrite::WriteFunction& write, int fd, const char* data, qint64 size, const QString& path) {
    while (size > 0) {
        const ssize_t n = write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), errno);
        }
        if (n == 0)
            throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), ENOSPC);
        data += n;
        size -= n;
    }
}

int renameNoReplace(const char* from, const char* to) {
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}

} // namespace

SafeWrite::SafeWrite() : SafeWrite(WriteFunction(&::write)) {}
SafeWrite::SafeWrite(WriteFunction write) : m_write(std::move(write)) {}

QString SafeWrite::writeTemporaryBeside(const QString& destination, const QByteArray* bytes,
                                         const QString* sourceFile, const QString* modeFrom) const {
    const QFileInfo info(destination);
    QByteArray pattern = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".kv-XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot create a file in \"%1\"").arg(info.absolutePath()), errno);
    TemporaryFile temp(fd, pattern);
    // A file written over another keeps that file's permissions (a private photo stays private); a new one
    // gets the usual permissions.
    struct stat existing {};
    const QByteArray modeSource = native(modeFrom ? *modeFrom : destination);
    if (::stat(modeSource.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 0777);
    else
        ::fchmod(fd, 0644 & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }());

    if (bytes) {
        writeAll(m_write, fd, bytes->constData(), bytes->size(), destination);
    } else {
        const int in = ::open(native(*sourceFile).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            throw PlatformError::fromErrno(QStringLiteral("Cannot read \"%1\"").arg(*sourceFile), errno);
        TemporaryFile input(in, QByteArray()); // closes only
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw PlatformError::fromErrno(QStringLiteral("Cannot read \"%1\"").arg(*sourceFile), errno);
            }
            if (n == 0)
                break;
            writeAll(m_write, fd, buffer, n, destination);
        }
    }
    if (::fsync(fd) != 0 || temp.closeFd() != 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(destination), errno);
    return QFile::decodeName(temp.release());
}

void SafeWrite::writeReplacing(const QString& path, const QByteArray& bytes) const {
    const QByteArray temp = native(writeTemporaryBeside(path, &bytes, nullptr));
    if (::rename(temp.constData(), native(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), error);
    }
}

void SafeWrite::writeNew(const QString& path, const QByteArray& bytes) const {
    const QString temp = writeTemporaryBeside(path, &bytes, nullptr);
    try {
        moveNoReplace(temp, path);
    } catch (...) {
        ::unlink(native(temp).constData());
        throw;
    }
}

void SafeWrite::commitReplacing(const QString& source, const QString& destination) const {
    const QByteArray temp = native(writeTemporaryBeside(destination, nullptr, &source));
    if (::rename(temp.constData(), native(destination).constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(destination), error);
    }
}

void SafeWrite::commitNew(const QString& source, const QString& destination) const {
    const QString temp = writeTemporaryBeside(destination, nullptr, &source);
    try {
        moveNoReplace(temp, destination);
    } catch (...) {
        ::unlink(native(temp).constData());
        throw;
    }
}

void SafeWrite::replaceInput(const QString& input, const QString& source, const QString& output) const {
    const QString in = QFileInfo(input).absoluteFilePath();
    const QString out = QFileInfo(output).absoluteFilePath();
    if (in == out) {
        commitReplacing(source, out);
        return;
    }
    const QString temp = writeTemporaryBeside(out, nullptr, &source, &in);
    try {
        moveNoReplace(temp, out);
    } catch (...) {
        ::unlink(native(temp).constData());
        throw;
    }
    if (::unlink(native(in).constData()) != 0 && errno != ENOENT)
        throw PlatformError::fromErrno(QStringLiteral("Cannot remove \"%1\"").arg(input), errno);
}

void SafeWrite::moveNoReplace(const QString& from, const QString& to) {
    const QByteArray src = native(from);
    const QByteArray dst = native(to);
    if (renameNoReplace(src.constData(), dst.constData()) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw PlatformError::fromErrno(QStringLiteral("Cannot move \"%1\" to \"%2\"").arg(from, to), errno);
    // No RENAME_NOREPLACE here: link() refuses an existing name just the same.
    if (::link(src.constData(), dst.constData()) != 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot move \"%1\" to \"%2\"").arg(from, to), errno);
    ::unlink(src.constData());
}

void SafeWrite::makeFolder(const QString& path) {
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path)) {
        const int error = errno != 0 ? errno : EACCES;
        throw PlatformError::fromErrno(QStringLiteral("Cannot create the folder \"%1\"").arg(path), error);
    }
}

} // namespace kv
