// SPDX-License-Identifier: MIT
#include "rename/FileMoves.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "rename/NativePath.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace kv {
namespace {

[[noreturn]] void fail(const QString& from, const QString& to, int error) { throw moveFailure(from, to, error); }

// Returns 1 or 0, or -1 with errno. The path is split at its last slash: "/a/b.txt" scans folder
// "/a" for "b.txt", "x" scans ".", and "/x" scans "/".
int listedInFolder(const char* path) {
    const char* slash = std::strrchr(path, '/');
    const std::string folder = slash == nullptr ? std::string(".") : slash == path ? std::string("/")
                                                                                      : std::string(path, slash);
    const char* name = slash == nullptr ? path : slash + 1;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return -1;
    int found = 0;
    // readdir returns null both at the end and on an error, so errno is cleared first; only errno
    // tells the two apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, name) == 0) {
            found = 1;
            break;
        }
    }
    // Saved before closedir, which may overwrite errno.
    const int error = errno;
    ::closedir(dir);
    // Once the name is found, a later read error does not matter; -1 comes only from a scan that
    // failed before finding it.
    if (found == 0 && error != 0) {
        errno = error;
        return -1;
    }
    return found;
}

} // namespace

PlatformError moveFailure(const QString& from, const QString& to, int error) {
    return PlatformError::fromErrno(QStringLiteral("Cannot move \"%1\" to \"%2\"").arg(shownName(from), shownName(to)),
                                    error);
}

const FileMoveCalls& FileMoveCalls::system() {
    // Built once, on first use; every caller shares the same table.
    static const FileMoveCalls calls{
        [](const char* from, const char* to) {
            // Called through syscall so that no C library wrapper for renameat2 is needed.
            return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
        },
        [](const char* from, const char* to) { return ::link(from, to); },
        [](const char* path) { return ::unlink(path); },
        [](const char* path) {
            // lstat, not stat, so a dangling link still counts as holding the name.
            struct stat st {};
            return ::lstat(path, &st);
        },
        [](const char* from, const char* to) { return ::rename(from, to); },
        [](const char* path, struct stat* st) { return ::lstat(path, st); },
        [](const char* path) { return listedInFolder(path); },
    };
    return calls;
}

void moveWithoutReplacing(const QString& from, const QString& to, const FileMoveCalls& calls) {
    const QByteArray src = pathBytes(from);
    const QByteArray dst = pathBytes(to);
    if (calls.renameNoReplace(src.constData(), dst.constData()) == 0)
        return;
    int error = errno;
    // Only errors that the SafeWrite check accepts lead to the fallbacks; any other error is
    // thrown at once.
    if (!SafeWrite::noReplaceRenameMissing(error))
        fail(from, to, error);

    // link refuses a name that is already taken, so this path never replaces an item either.
    if (calls.link(src.constData(), dst.constData()) == 0) {
        // errno is kept before the cleanup unlink can overwrite it.
        if (calls.unlink(src.constData()) != 0) {
            error = errno;
            calls.unlink(dst.constData()); // the file keeps its old name rather than two
            fail(from, to, error);
        }
        return;
    }
    error = errno;
    if (!SafeWrite::hardLinksMissing(error))
        fail(from, to, error);

    // Neither offered: a plain rename would replace an item, so the name is checked first. Another writer
    // could take it in between; on such file systems nothing closer to atomic exists.
    if (calls.exists(dst.constData()) == 0)
        fail(from, to, EEXIST);
    // exists returned nonzero. Only ENOENT means the name is free; any other errno ends the move.
    if (errno != ENOENT)
        fail(from, to, errno);
    if (calls.rename(src.constData(), dst.constData()) != 0)
        fail(from, to, errno);
}

} // namespace kv
