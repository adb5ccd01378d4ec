// SPDX-License-Identifier: MIT
#include "engine/resize/FolderLock.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv {

// Opening with O_DIRECTORY makes a path that is not a folder fail here as "Cannot open", so the
// lock is only ever taken on a folder.
FolderLock::FolderLock(const QString& folder, const std::function<void()>& beforeWaiting) {
    m_fd = ::open(pathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot open the folder \"%1\"").arg(folder), errno);
    // A non-blocking try comes first, so that beforeWaiting runs only when another holder has the
    // lock (EWOULDBLOCK), and never for a free folder.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    if (errno == EWOULDBLOCK && beforeWaiting)
        beforeWaiting();
    // A signal that interrupts the wait retries it. Any other error closes the descriptor here,
    // because a constructor that throws gets no destructor call.
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(m_fd);
        throw PlatformError::fromErrno(QStringLiteral("Cannot lock the folder \"%1\"").arg(folder), error);
    }
}

FolderLock::~FolderLock() {
    ::close(m_fd); // releases the lock
}

} // namespace kv
