// SPDX-License-Identifier: MIT
#include "platform/JobTemporaryFolder.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"

#include <QDir>

#include <cerrno>
#include <filesystem>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv {

JobTemporaryFolder::JobTemporaryFolder(const QString& purpose) {
    const QString root = QDir::tempPath();
    QByteArray pattern = pathBytes(root + QLatin1Char('/') + namePrefix() + purpose + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        const int error = errno;
        if (error == ENOSPC || error == EDQUOT)
            throw PlatformError(L("error_temporary_folder_full").arg(root), error);
        throw PlatformError::fromErrno(QStringLiteral("Cannot create a folder in \"%1\"").arg(root), error);
    }
    m_path = pathFromBytes(pattern);
    m_lock = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_SH);
}

JobTemporaryFolder::~JobTemporaryFolder() {
    // By the names' bytes: QDir cannot reach a file named after a source whose name is not UTF-8.
    std::error_code ignored;
    std::filesystem::remove_all(pathBytes(m_path).toStdString(), ignored);
    if (m_lock >= 0)
        ::close(m_lock);
}

} // namespace kv
