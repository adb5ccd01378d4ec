// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

struct stat;

namespace kv {

class PlatformError;

// The system calls a rename on disk is made of. Each returns 0 or -1 with errno set, as the calls do; tests
// substitute calls that fail the way a removable drive does.
struct FileMoveCalls {
    std::function<int(const char* from, const char* to)> renameNoReplace; // renameat2(RENAME_NOREPLACE)
    std::function<int(const char* from, const char* to)> link;
    std::function<int(const char* path)> unlink;
    std::function<int(const char* path)> exists; // 0 when an item (a dangling link included) holds the name
    std::function<int(const char* from, const char* to)> rename;
    // lstat: what holds the name (a dangling link included). A file system that ignores letter case finds a
    // file under any spelling of its name.
    std::function<int(const char* path, struct stat* st)> lookUp;
    // Whether the folder of `path` lists an entry spelled exactly as its name, byte for byte: 1 or 0, or -1
    // with errno when the folder cannot be read. The one spelling a file has where look-ups ignore case.
    std::function<int(const char* path)> listed;

    static const FileMoveCalls& system();
};

// Moves `from` to `to` (same file system) and never replaces an item. The kernel's no-replace rename where the
// file system has it; else a hard link and the removal of the old name; and on file systems with neither (FAT
// and exFAT drives, some network and FUSE file systems) a plain rename after checking that the name is free.
// Throws PlatformError carrying errno: EEXIST when the name is taken.
void moveWithoutReplacing(const QString& from, const QString& to, const FileMoveCalls& calls);

// The error of a move of `from` to `to` that failed with `error` (an errno), in the words moveWithoutReplacing
// uses.
PlatformError moveFailure(const QString& from, const QString& to, int error);

} // namespace kv
