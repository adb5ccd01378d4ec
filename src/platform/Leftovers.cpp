// SPDX-License-Identifier: MIT
#include "platform/Leftovers.h"

#include "platform/Log.h"
#include "platform/PathBytes.h"
#include "platform/TemporaryLedger.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <limits>
#include <optional>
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

// What a record still notes: each temporary made and not struck off, with what it was when made, and each name
// reserved and not struck off. A torn last line (the process was killed while writing it) is passed over.
struct Note {
    Identity identity;
    std::optional<Reservation> reservation;
};
QHash<QByteArray, Note> notedIn(const QByteArray& record) {
    QHash<QByteArray, Note> noted;
    for (const QByteArray& text : record.split('\n')) {
        const QList<QByteArray> fields = text.split(' ');
        if (fields.size() < 2)
            continue;
        const QByteArray path = QByteArray::fromHex(fields.last());
        if (path.isEmpty() || !path.startsWith('/'))
            continue;
        if (fields[0] == "+" && fields.size() == 2) {
            noted.insert(path, Note{});
        } else if (fields[0] == "=" && fields.size() == 6) {
            const Identity identity = FileIdentity::fromText(fields.mid(1, 4).join(' '));
            if (identity && noted.contains(path))
                noted[path].identity = identity;
        } else if (fields[0] == "r" && fields.size() == 7) {
            if (const std::optional<Reservation> reservation = Reservation::fromText(fields.mid(1, 5).join(' ')))
                noted.insert(path, Note{reservation->identity, reservation});
        } else if (fields[0] == "-" && fields.size() == 2) {
            noted.remove(path);
        }
    }
    return noted;
}

// The kinds of temporaries a process makes, told by where they are and how they are named: a hidden file beside
// its destination, "." and the name it grows into, ".kv-" and six letters or digits (SafeWrite, StreamingFile,
// a list's store); a private job folder in the temporary folder, "kestrovane-", its purpose, "-" and six. A
// reserved name has the user's own name, and goes only while it is the very empty file that was made.
enum class Shape { None, HiddenFile, JobFolder, Reservation };

bool endsInRandomLetters(const QByteArray& name, const QByteArray& before) {
    constexpr qsizetype letters = 6;
    if (name.size() < before.size() + letters || !name.chopped(letters).endsWith(before))
        return false;
    return std::all_of(name.cend() - letters, name.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

Shape shapeOf(const QByteArray& path, const QByteArray& temporaryFolder) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    if (name.startsWith('.') && name.size() > 1 + 4 + 6 && endsInRandomLetters(name, ".kv-"))
        return Shape::HiddenFile;
    if (folder == temporaryFolder && name.startsWith("kestrovane-") && endsInRandomLetters(name, "-")) {
        const QByteArray purpose = name.mid(11, name.size() - 11 - 7);
        if (!purpose.isEmpty() && std::all_of(purpose.cbegin(), purpose.cend(), [](char c) { return c >= 'a' && c <= 'z'; }))
            return Shape::JobFolder;
    }
    return Shape::None;
}

// The path with "." and ".." steps and doubled slashes taken out, as written; nothing for a relative one.
std::optional<QByteArray> normalised(const QByteArray& path) {
    if (!path.startsWith('/'))
        return std::nullopt;
    QList<QByteArray> steps;
    for (const QByteArray& step : path.split('/')) {
        if (step.isEmpty() || step == ".")
            continue;
        if (step == "..") {
            if (!steps.isEmpty())
                steps.removeLast();
            continue;
        }
        steps.append(step);
    }
    if (steps.isEmpty())
        return std::nullopt;
    return '/' + steps.join('/');
}

// What became of one noted temporary.
enum class Outcome {
    Removed,
    Settled,   // nothing of ours is there (gone, never ours, someone else's now): the note is done with
    TryLater,  // it could not be reached or removed now (a drive not mounted, no permission): kept for a later start
};

// Removes the temporary when it is still the very file or folder that was made, and shaped like ours. A folder
// whose process died between making it and noting what it is can only be told by its name: it goes only if it
// is empty (rmdir takes nothing else), so nothing in it can be lost.
Outcome removeIfSame(const QByteArray& path, const Note& note, Shape shape) {
    const Identity& identity = note.identity;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        if (errno != ENOENT)
            return Outcome::TryLater;
        // Gone, unless its folder cannot be seen now: on a drive that is not mounted, or not where it was.
        struct statx folder {};
        const QByteArray parent = path.left(std::max<qsizetype>(path.lastIndexOf('/'), 1));
        if (::statx(AT_FDCWD, parent.constData(), 0, STATX_TYPE, &folder) != 0)
            return Outcome::TryLater;
        const quint64 device = (quint64(folder.stx_dev_major) << 32) | folder.stx_dev_minor;
        return identity && identity->device != device ? Outcome::TryLater : Outcome::Settled;
    }
    if (!identity) {
        if (shape == Shape::JobFolder && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
            && ::rmdir(path.constData()) == 0)
            return Outcome::Removed;
        return Outcome::Settled;
    }
    if (shape == Shape::Reservation) {
        if (!note.reservation || !note.reservation->isStillAt(path))
            return Outcome::Settled; // renamed over by the finished file, or somebody's file now
        return ::unlink(path.constData()) == 0 ? Outcome::Removed : Outcome::TryLater;
    }
    if (FileIdentity::at(path) != identity)
        return Outcome::Settled; // another file took the name since
    if (shape == Shape::JobFolder && S_ISDIR(info.st_mode)) {
        std::error_code error;
        std::filesystem::remove_all(path.toStdString(), error);
        return error ? Outcome::TryLater : Outcome::Removed;
    }
    if (shape == Shape::HiddenFile && S_ISREG(info.st_mode))
        return ::unlink(path.constData()) == 0 ? Outcome::Removed : Outcome::TryLater;
    return Outcome::Settled;
}

// The record's lines for temporaries kept for a later start.
QByteArray recordLines(const QByteArray& path, const Note& note) {
    if (note.reservation)
        return "r " + note.reservation->text() + ' ' + path.toHex() + '\n';
    QByteArray lines = "+ " + path.toHex() + '\n';
    if (note.identity)
        lines += "= " + note.identity->text() + ' ' + path.toHex() + '\n';
    return lines;
}

// Whether the process that set up the record `name` ("<pid>-<letters>.new") may still run. A number given
// again to another process only keeps a dead record until that one ends; a name that tells no number keeps it.
bool makerMayRun(const QByteArray& name) {
    const qsizetype dash = name.indexOf('-');
    bool ok = false;
    const qint64 pid = dash > 0 ? name.left(dash).toLongLong(&ok) : 0;
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return true;
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

QString recordFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Kestrovane/temporaries");
}

QStringList removeAbandoned(const QString& folder) {
    QStringList removed;
    const QByteArray dir = pathBytes(folder);
    const QByteArray temporaryFolder = normalised(pathBytes(QDir::tempPath())).value_or(QByteArray());
    for (const QByteArray& name : entries(dir)) {
        // A ".new" file is a record being set up, or one whose process died before it was named.
        if (!name.endsWith(".record") && !name.endsWith(".new"))
            continue;
        // Until its maker locks it, a record being set up looks like a dead one: it is left while its maker may
        // run.
        if (name.endsWith(".new") && makerMayRun(name))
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
        // Only a path shaped like one of ours, taken as written with its ".." steps resolved, is ever touched:
        // a record names what its process made, and nothing else can be trusted to be ours.
        const QHash<QByteArray, Note> noted = notedIn(readAll(fd));
        QByteArray kept;
        for (auto it = noted.cbegin(); it != noted.cend(); ++it) {
            const std::optional<QByteArray> clean = normalised(it.key());
            const Shape shape = !clean                 ? Shape::None
                                : it.value().reservation ? Shape::Reservation
                                                         : shapeOf(*clean, temporaryFolder);
            if (shape == Shape::None)
                continue;
            switch (removeIfSame(*clean, it.value(), shape)) {
            case Outcome::Removed:
                removed.append(pathFromBytes(*clean));
                break;
            case Outcome::TryLater:
                kept += recordLines(*clean, it.value());
                break;
            case Outcome::Settled:
                break;
            }
        }
        // A record with something left to try goes on, holding only that, for a later start.
        if (kept.isEmpty())
            ::unlink(path.constData());
        else if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, kept.constData(), size_t(kept.size()), 0) != kept.size())
            log::line(QStringLiteral("Could not keep the record of leftover temporaries: ") + pathFromBytes(path));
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
