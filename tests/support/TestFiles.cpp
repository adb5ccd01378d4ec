// SPDX-License-Identifier: MIT
#include "support/TestFiles.h"

#include "platform/PathBytes.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace kv::test {

namespace {

// The file at `path` opened by its bytes (platform/PathBytes.h), so that a name that is not UTF-8 is reached too.
bool openByBytes(QFile& file, const QString& path, QIODevice::OpenMode mode) {
    // Writing creates and truncates; O_CLOEXEC keeps the descriptor out of any process a test
    // starts.
    const int flags = mode & QIODevice::WriteOnly ? O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
    // Mode 0666 applies only when the file is created, and is reduced by the umask.
    const int fd = ::open(pathBytes(path).constData(), flags, 0666);
    // Once open succeeds the QFile owns the descriptor and closes it.
    return fd >= 0 && file.open(fd, mode, QFileDevice::AutoCloseHandle);
}

} // namespace

QByteArray readFile(const QString& path) {
    QFile file;
    if (!openByBytes(file, path, QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file;
    // A short write counts as a failure just as a failed open does.
    if (!openByBytes(file, path, QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writeScript(const QString& path, const QByteArray& body) {
    // The body follows a /bin/sh line, so it must be shell text; the permissions then come to
    // rwxr-xr-x.
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

QStringList folderEntries(const QString& folder) {
    // Read by their bytes: Qt's listing passes over a name that is not UTF-8.
    QStringList names;
    DIR* dir = ::opendir(pathBytes(folder).constData());
    // A folder that cannot be opened, such as a missing one, gives an empty list rather than an
    // exception.
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << pathFromBytes(name);
    }
    ::closedir(dir);
    // readdir returns names in no set order, so they are sorted to make comparisons with fixed
    // lists stable.
    names.sort();
    return names;
}

RawNamesTemporaryDir::~RawNamesTemporaryDir() {
    // Nothing was created, so there is nothing to remove.
    if (!isValid())
        return;
    std::error_code ignored;
    // The path is taken as its encoded bytes, and the error_code overload keeps any failure from
    // throwing out of a destructor.
    std::filesystem::remove_all(QFile::encodeName(path()).toStdString(), ignored);
}

std::function<ssize_t(int fd, const void* data, size_t size)> diskFullAfter(size_t budget) {
    // The counter is shared, so every copy of the returned function draws on one budget.
    auto left = std::make_shared<size_t>(budget);
    return [left](int fd, const void* data, size_t size) -> ssize_t {
        if (*left == 0) {
            errno = ENOSPC;
            return -1;
        }
        // Writes are cut short as a real full disk would cut them: with a budget of 10, writes of
        // 6, 6 and 6 write 6, then 4, then fail with ENOSPC.
        const size_t n = std::min(size, *left);
        *left -= n;
        return ::write(fd, data, n);
    };
}

void rewriteKeepingTimes(const QString& path, const QByteArray& bytes) {
    const QByteArray name = pathBytes(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0 || qint64(before.st_size) != bytes.size())
        throw std::runtime_error("rewriteKeepingTimes: no file of that size at " + path.toStdString());
    // Files are stamped from a clock that advances in ticks: a change within the tick of the last one could bear
    // its time.
    for (struct timespec now {};;) {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // The coarse realtime clock is polled until it passes the file's change time.
        if (now.tv_sec > before.st_ctim.tv_sec
            || (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec > before.st_ctim.tv_nsec))
            break;
        std::this_thread::yield();
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    // pwrite at offset 0 overwrites the same inode in place; the length matches the file, as
    // checked above.
    const bool written = fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == ssize_t(bytes.size());
    if (fd >= 0)
        ::close(fd);
    // utimensat takes the access time first and the modification time second; the change time
    // still moves to now.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (!written || ::utimensat(AT_FDCWD, name.constData(), times, 0) != 0)
        throw std::runtime_error("rewriteKeepingTimes: cannot rewrite " + path.toStdString());
}

} // namespace kv::test
