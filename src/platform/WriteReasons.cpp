// SPDX-License-Identifier: MIT
#include "platform/WriteReasons.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

QString whyNotWritten(const QString& path, int error) {
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    const QString temporaryRoot = QDir::cleanPath(QDir::tempPath());
    if (QDir::cleanPath(path).startsWith(temporaryRoot + QLatin1Char('/')))
        return L("reason_temporary_folder").arg(QDir::toNativeSeparators(temporaryRoot), system);
    return L("reason_system").arg(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), system);
}

void writeIntermediateFile(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(pathBytes(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, SafeWrite::newFileMode());
    if (fd < 0)
        throw PlatformError(whyNotWritten(path, errno), errno);
    try {
        SafeWrite::writeAll(SafeWrite::WriteFunction(&::write), fd, bytes.constData(), bytes.size(), path);
    } catch (const PlatformError& error) {
        ::close(fd);
        throw PlatformError(whyNotWritten(path, error.code()), error.code());
    }
    if (::close(fd) != 0)
        throw PlatformError(whyNotWritten(path, errno), errno);
}

} // namespace kv
