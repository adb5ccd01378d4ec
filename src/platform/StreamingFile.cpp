// SPDX-License-Identifier: MIT
#include "platform/StreamingFile.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/TemporaryLedger.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

StreamingFile::StreamingFile(const QString& folder, WriteFunction write, SafeWrite::NoReplaceCalls calls)
    : m_write(write ? std::move(write) : WriteFunction(&::write)), m_calls(std::move(calls)) {
    // Named like SafeWrite's temporaries and noted in the process's ledger, so that quitting, or a later start
    // after a kill, removes what is left of it.
    m_fd = TemporaryLedger::process().makeFile(QDir(folder).absolutePath(), QStringLiteral(".kestrovane.kv-"),
                                               m_temporaryPath);
    // The file is made private; the finished file gets the usual permissions of a new one.
    ::fchmod(m_fd, SafeWrite::newFileMode());
}

StreamingFile::~StreamingFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_placed) {
        ::unlink(pathBytes(m_temporaryPath).constData());
        TemporaryLedger::process().strikeOff(m_temporaryPath);
    }
}

void StreamingFile::write(QByteArrayView bytes) {
    SafeWrite::writeAll(m_write, m_fd, bytes.data(), bytes.size(), m_temporaryPath);
    m_position += bytes.size();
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
        SafeWrite::moveNoReplace(m_temporaryPath, path, m_calls);
    } catch (const PlatformError& error) {
        if (error.code() == EEXIST)
            return false;
        throw;
    }
    m_placed = true;
    TemporaryLedger::process().strikeOff(m_temporaryPath);
    ::close(m_fd);
    m_fd = -1;
    return true;
}

} // namespace kv
