// SPDX-License-Identifier: MIT
#include "platform/Leftovers.h"

#include "platform/JobTemporaryFolder.h"
#include "platform/PathBytes.h"

#include <QRegularExpression>

#include <ctime>
#include <filesystem>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::leftovers {
namespace {

// The six characters mkstemp and mkdtemp fill in.
const QString randomPart = QStringLiteral("[A-Za-z0-9]{6}");

// Names directly inside a folder, as raw-byte-carrying paths; nothing when it cannot be listed.
QStringList entries(const QString& folder) {
    QStringList names;
    DIR* dir = ::opendir(pathBytes(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(pathFromBytes(name));
    }
    ::closedir(dir);
    return names;
}

bool quietFor(const struct stat& info, std::chrono::seconds quiet) {
    return std::time(nullptr) - info.st_mtime >= quiet.count();
}

// Opens the entry without following a link or waiting on it, and takes its lock if nobody holds one. The
// lock goes with the returned descriptor; -1 when the entry is in use or cannot be opened.
int lockIfFree(const QByteArray& path, int flags, struct stat& info) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool isTemporaryFileName(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.kv-") + randomPart + QStringLiteral("$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).hasMatch();
}

bool isJobFolderName(const QString& folderName) {
    static const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(JobTemporaryFolder::namePrefix())
                                            + QStringLiteral("[a-z]+-") + randomPart + QStringLiteral("$"));
    return pattern.match(folderName).hasMatch();
}

QStringList removeStaleTemporaryFiles(const QString& folder, std::chrono::seconds quiet) {
    QStringList removed;
    for (const QString& name : entries(folder)) {
        if (!isTemporaryFileName(name))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray bytes = pathBytes(path);
        struct stat info {};
        const int fd = lockIfFree(bytes, 0, info);
        if (fd < 0)
            continue;
        if (S_ISREG(info.st_mode) && quietFor(info, quiet) && ::unlink(bytes.constData()) == 0)
            removed.append(path);
        ::close(fd);
    }
    return removed;
}

QStringList removeStaleJobFolders(const QString& temporaryRoot, std::chrono::seconds quiet) {
    QStringList removed;
    for (const QString& name : entries(temporaryRoot)) {
        if (!isJobFolderName(name))
            continue;
        const QString path = temporaryRoot + QLatin1Char('/') + name;
        struct stat info {};
        const int fd = lockIfFree(pathBytes(path), O_DIRECTORY, info);
        if (fd < 0)
            continue;
        // Another user's folder in a shared temporary folder is theirs to clean.
        if (info.st_uid == ::geteuid() && quietFor(info, quiet)) {
            // By the names' bytes, as the job wrote them.
            std::error_code error;
            std::filesystem::remove_all(pathBytes(path).toStdString(), error);
            if (!error)
                removed.append(path);
        }
        ::close(fd);
    }
    return removed;
}

} // namespace kv::leftovers
