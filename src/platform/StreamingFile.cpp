// SPDX-License-Identifier: MIT
#include "platform/StreamingFile.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

} // namespace

StreamingFile::StreamingFile(const QString& folder, WriteFunction write)
    : m_write(write ? std::move(write) : WriteFunction(&::write)) {
    // Named and locked like SafeWrite's temporaries, so the start-up sweep removes what a killed run left here
    // and leaves a file that is still being written alone.
    QByteArray pattern = pathBytes(QDir(folder).absoluteFilePath(QStringLiteral(".kestrovane.kv-XXXXXX")));
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot create a file in \"%1\"").arg(folder), errno);
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    m_temporaryPath = pathFromBytes(pattern);
    // mkstemp makes a private file; the finished file gets the usual permissions of a new one.
    ::fchmod(m_fd, newFileMode());
}

StreamingFile::~StreamingFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_placed)
        ::unlink(pathBytes(m_temporaryPath).constData());
}

void StreamingFile::write(QByteArrayView bytes) {
    const char* data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = m_write(m_fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(m_temporaryPath), error);
        }
        data += n;
        left -= n;
        m_position += n;
    }
    m_size = std::max(m_size, m_position);
    m_synced = false;
}

void StreamingFile::seek(qint64 position) {
    if (::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(m_temporaryPath), errno);
    m_position = position;
}

void StreamingFile::syncOnce() {
    if (m_synced)
        return;
    if (::fsync(m_fd) != 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(m_temporaryPath), errno);
    m_synced = true;
}

bool StreamingFile::placeNew(const QString& path) {
    if (m_placed)
        return false;
    syncOnce();
    try {
        SafeWrite::moveNoReplace(m_temporaryPath, path);
    } catch (const PlatformError& error) {
        if (error.code() == EEXIST)
            return false;
        throw;
    }
    m_placed = true;
    ::close(m_fd);
    m_fd = -1;
    return true;
}

} // namespace kv
