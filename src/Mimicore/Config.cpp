// SPDX-License-Identifier: MIT
#include "Mimicore/Config.h"

#include <mutex>
#include <system_error>

namespace mimicore {

namespace {

// Guards the two variables below, so a setter and a reader on different threads never interleave.
std::mutex directoriesLock;
std::vector<std::filesystem::path> configuredDirectories;
// Once set, the configured list is returned even when it is empty.
bool directoriesConfigured = false;

std::vector<std::filesystem::path> applicationDirectories() {
    std::error_code error;
    // Any failure to read the /proc link gives no directories, not an error.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path exeDir = executable.parent_path();
    // For /opt/app/bin/tool this gives /opt/app/bin/Resources and /opt/app/share/kestrovane,
    // normalized without touching the disk.
    return {exeDir / "Resources", (exeDir / ".." / "share" / "kestrovane").lexically_normal()};
}

} // namespace

std::vector<std::filesystem::path> resourceDirectories() {
    const std::lock_guard lock(directoriesLock);
    return directoriesConfigured ? configuredDirectories : applicationDirectories();
}

void setResourceDirectories(std::vector<std::filesystem::path> directories) {
    const std::lock_guard lock(directoriesLock);
    configuredDirectories = std::move(directories);
    directoriesConfigured = true;
}

} // namespace mimicore
