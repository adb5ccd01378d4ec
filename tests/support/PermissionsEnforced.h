// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <linux/capability.h>

namespace kv::test {

// Makes file and folder permissions bind the calling thread even when it runs as root (as CI does): the
// capabilities that let root ignore them or give a file away are dropped from this thread's effective set and
// restored afterwards. The kernel itself then refuses, so a test exercises the real failure, not a simulated one.
class PermissionsEnforced {
public:
    PermissionsEnforced();
    ~PermissionsEnforced();
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

    // Whether a file can still be made in `folder` (then the folder is not read-only for this thread).
    static bool canCreateIn(const QString& folder);

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

} // namespace kv::test
