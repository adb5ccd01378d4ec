// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv::test {

// Makes folder permissions bind the calling thread even when it runs as root (as CI does): the capabilities
// that let root ignore them are dropped from this thread's effective set and restored afterwards. The
// kernel itself then refuses the writes, so the test exercises the real failure, not a simulated one.
class FolderPermissionsEnforced {
public:
    FolderPermissionsEnforced() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~FolderPermissionsEnforced() {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    FolderPermissionsEnforced(const FolderPermissionsEnforced&) = delete;
    FolderPermissionsEnforced& operator=(const FolderPermissionsEnforced&) = delete;

    // Whether a file can still be made in `folder` (then the folder is not read-only for this thread).
    static bool canCreateIn(const QString& folder) {
        const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
        const int fd = ::open(probe.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

} // namespace kv::test
