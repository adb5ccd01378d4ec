// SPDX-License-Identifier: MIT
#include "platform/Leftovers.h"

#include "platform/Log.h"
#include "platform/PathBytes.h"
#include "platform/TemporaryLedger.h"

#include <QHash>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::leftovers {
namespace {

// A noted temporary: what it was when made; nothing when the process died before it knew.
using Identity = std::optional<FileIdentity>;

// Names directly inside a folder.
QList<QByteArray> entries(const QByteArray& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    return names;
}

QByteArray readAll(int fd) {
    QByteArray bytes;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

// What a record still notes: each temporary made and not struck off, with what it was when made. A torn last
// line (the process was killed while writing it) is passed over.
QHash<QByteArray, Identity> notedIn(const QByteArray& record) {
    QHash<QByteArray, Identity> noted;
    for (const QByteArray& text : record.split('\n')) {
        const QList<QByteArray> fields = text.split(' ');
        if (fields.size() < 2)
            continue;
        const QByteArray path = QByteArray::fromHex(fields.last());
        if (path.isEmpty() || !path.startsWith('/'))
            continue;
        if (fields[0] == "+" && fields.size() == 2) {
            noted.insert(path, std::nullopt);
        } else if (fields[0] == "=" && fields.size() == 6) {
            const Identity identity = FileIdentity::fromText(fields.mid(1, 4).join(' '));
            if (identity && noted.contains(path))
                noted.insert(path, identity);
        } else if (fields[0] == "-" && fields.size() == 2) {
            noted.remove(path);
        }
    }
    return noted;
}

// Removes the temporary when it is still the very file or folder that was made. A folder whose process died
// between making it and noting what it is can only be told by its name: it goes only if it is empty (rmdir
// takes nothing else), so nothing in it can be lost.
bool removeIfSame(const QByteArray& path, const Identity& identity) {
    struct stat info {};
    if (!identity) {
        return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
               && ::rmdir(path.constData()) == 0;
    }
    if (FileIdentity::at(path) != identity || ::lstat(path.constData(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode)) {
        std::error_code error;
        std::filesystem::remove_all(path.toStdString(), error);
        return !error;
    }
    return S_ISREG(info.st_mode) && ::unlink(path.constData()) == 0;
}

} // namespace

QString recordFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Kestrovane/temporaries");
}

QStringList removeAbandoned(const QString& folder) {
    QStringList removed;
    const QByteArray dir = pathBytes(folder);
    for (const QByteArray& name : entries(dir)) {
        // A ".new" file is a record being set up, or one whose process died before it was named.
        if (!name.endsWith(".record") && !name.endsWith(".new"))
            continue;
        const QByteArray path = dir + '/' + name;
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // Held: its process still runs.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        const QHash<QByteArray, Identity> noted = notedIn(readAll(fd));
        for (auto it = noted.cbegin(); it != noted.cend(); ++it) {
            if (removeIfSame(it.key(), it.value()))
                removed.append(pathFromBytes(it.key()));
        }
        ::unlink(path.constData());
        ::close(fd);
    }
    return removed;
}

QFuture<QStringList> removeAbandonedInBackground(const QString& folder) {
    return QtConcurrent::run(QThreadPool::globalInstance(), [folder] {
        const QStringList removed = removeAbandoned(folder);
        for (const QString& path : removed)
            log::line(QStringLiteral("Removed a leftover temporary: ") + path);
        return removed;
    });
}

} // namespace kv::leftovers
