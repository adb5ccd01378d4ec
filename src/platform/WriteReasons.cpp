// SPDX-License-Identifier: MIT
#include "platform/WriteReasons.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

QString whyNotWritten(const QString& path, int error) {
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    const QString temporaryRoot = QDir::cleanPath(QDir::tempPath());
    // The slash after the root keeps a sibling from counting: with the root /tmp, /tmp/job/a
    // matches but /tmpdata/a does not.
    if (QDir::cleanPath(path).startsWith(temporaryRoot + QLatin1Char('/')))
        return L("reason_temporary_folder").arg(QDir::toNativeSeparators(temporaryRoot), system);
    // Only the last segment is named: /data/out.bin gives out.bin, and a path without a slash
    // gives lastIndexOf -1, so the whole path.
    return L("reason_system").arg(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), system);
}

IntermediateFile::IntermediateFile(const QString& path)
    : m_path(path),
      m_fd(::open(pathBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, SafeWrite::newFileMode())) {
    if (m_fd < 0)
        throw PlatformError(whyNotWritten(path, errno), errno);
}

IntermediateFile::~IntermediateFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void IntermediateFile::write(const char* data, qint64 length) {
    try {
        SafeWrite::writeAll(SafeWrite::WriteFunction(&::write), m_fd, data, length, m_path);
    } catch (const PlatformError& error) {
        // The message is rebuilt from the error code alone, so whatever text writeAll gave is
        // replaced.
        throw PlatformError(whyNotWritten(m_path, error.code()), error.code());
    }
}

void IntermediateFile::close() {
    // The descriptor is cleared before closing, so the destructor never closes it a second time,
    // even when this close fails and throws.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        throw PlatformError(whyNotWritten(m_path, errno), errno);
}

void writeIntermediateFile(const QString& path, const QByteArray& bytes) {
    IntermediateFile file(path);
    file.write(bytes.constData(), bytes.size());
    file.close();
}

} // namespace kv
