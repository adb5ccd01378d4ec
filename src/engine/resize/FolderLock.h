// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

namespace kv {

// An exclusive lock on an existing folder for as long as the object lives, held with flock(2) on the folder
// itself: jobs of this process and of other processes that write the same output set take turns, and no
// lock file is left in the folder. Throws PlatformError when the folder cannot be opened. `beforeWaiting`, when
// given, is called once just before the lock is waited for, and only when another holder keeps it.
class FolderLock {
public:
    explicit FolderLock(const QString& folder, const std::function<void()>& beforeWaiting = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace kv
