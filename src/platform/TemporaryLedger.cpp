// SPDX-License-Identifier: MIT
#include "platform/TemporaryLedger.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/Quitting.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

QByteArray randomLetters(int count) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray letters(count, Qt::Uninitialized);
    for (char& letter : letters)
        letter = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
    return letters;
}

// Names may hold any byte but '/' and NUL, a line break included: the record keeps them as hexadecimal.
QByteArray line(char kind, const QByteArray& path, const QByteArray& identity = {}) {
    QByteArray text;
    text.reserve(path.size() * 2 + identity.size() + 4);
    text += kind;
    text += ' ';
    if (!identity.isEmpty()) {
        text += identity;
        text += ' ';
    }
    text += path.toHex();
    text += '\n';
    return text;
}

constexpr int attempts = 100;

quint32 generationOf(int fd) {
    long generation = 0;
    if (::ioctl(fd, FS_IOC_GETVERSION, &generation) != 0)
        return 0;
    return quint32(generation);
}

std::optional<FileIdentity> identityFrom(int dirfd, const char* path, int flags, struct statx& info) {
    if (::statx(dirfd, path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0)
        return std::nullopt;
    FileIdentity identity;
    identity.device = (quint64(info.stx_dev_major) << 32) | info.stx_dev_minor;
    identity.inode = info.stx_ino;
    if (info.stx_mask & STATX_BTIME) {
        identity.bornSeconds = info.stx_btime.tv_sec;
        identity.bornNanoseconds = info.stx_btime.tv_nsec;
    }
    return identity;
}

// A new record file in `dir`, locked by this process before a sweep can see it as a record: a sweep takes a
// record nobody holds for one whose process is gone, and removes it. Made without a name, locked, and then
// named, where the file system allows; elsewhere made under a ".new" name, which a sweep leaves while a process
// of the number it begins with runs, locked, and then renamed. Its descriptor, with `named` set; -1 when it
// cannot be made.
int makeLockedRecord(const QByteArray& dir, const TemporaryLedger::RecordSetup& setup, QByteArray& named) {
    const QByteArray stem = dir + '/' + QByteArray::number(::getpid()) + '-' + randomLetters(6);
    named = stem + ".record";
    bool madeOnce = false;
    const auto made = [&] {
        if (setup.beforeLocking && !madeOnce)
            setup.beforeLocking();
        madeOnce = true;
    };
    if (setup.unnamedFirst) {
        const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            made();
            const QByteArray handle = "/proc/self/fd/" + QByteArray::number(fd);
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0
                && ::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) == 0)
                return fd;
            ::close(fd); // made the other way below
        }
    }
    const QByteArray unnamed = stem + ".new";
    const int fd = ::open(unnamed.constData(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    made();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(unnamed.constData(), named.constData()) != 0) {
        ::unlink(unnamed.constData());
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<FileIdentity> FileIdentity::at(const QByteArray& path) {
    struct statx info {};
    std::optional<FileIdentity> identity = identityFrom(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, info);
    // The generation needs the file open: only a file or folder is opened, never through a link.
    if (identity && (S_ISREG(info.stx_mode) || S_ISDIR(info.stx_mode))) {
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            identity->generation = generationOf(fd);
            ::close(fd);
        }
    }
    return identity;
}

std::optional<FileIdentity> FileIdentity::of(int fd) {
    struct statx info {};
    std::optional<FileIdentity> identity = identityFrom(fd, "", AT_EMPTY_PATH, info);
    if (identity)
        identity->generation = generationOf(fd);
    return identity;
}

QByteArray FileIdentity::text() const {
    return QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' ' + QByteArray::number(bornSeconds) + '.'
           + QByteArray::number(bornNanoseconds) + ' ' + QByteArray::number(generation);
}

std::optional<FileIdentity> FileIdentity::fromText(const QByteArray& text) {
    const QList<QByteArray> fields = text.split(' ');
    const QList<QByteArray> born = fields.size() == 4 ? fields[2].split('.') : QList<QByteArray>();
    if (born.size() != 2)
        return std::nullopt;
    bool ok[5] = {};
    FileIdentity identity;
    identity.device = fields[0].toULongLong(&ok[0]);
    identity.inode = fields[1].toULongLong(&ok[1]);
    identity.bornSeconds = born[0].toLongLong(&ok[2]);
    identity.bornNanoseconds = born[1].toUInt(&ok[3]);
    identity.generation = fields[3].toUInt(&ok[4]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]))
        return std::nullopt;
    return identity;
}

std::optional<Reservation> Reservation::of(int fd) {
    const std::optional<FileIdentity> identity = FileIdentity::of(fd);
    struct stat info {};
    if (!identity || ::fstat(fd, &info) != 0)
        return std::nullopt;
    return Reservation{*identity, info.st_mtim.tv_sec, quint32(info.st_mtim.tv_nsec)};
}

QByteArray Reservation::text() const {
    return identity.text() + ' ' + QByteArray::number(modifiedSeconds) + '.' + QByteArray::number(modifiedNanoseconds);
}

std::optional<Reservation> Reservation::fromText(const QByteArray& text) {
    const qsizetype space = text.lastIndexOf(' ');
    const std::optional<FileIdentity> identity = FileIdentity::fromText(text.left(space));
    const QList<QByteArray> modified = text.mid(space + 1).split('.');
    if (space < 0 || !identity || modified.size() != 2)
        return std::nullopt;
    bool ok[2] = {};
    Reservation reservation{*identity, modified[0].toLongLong(&ok[0]), modified[1].toUInt(&ok[1])};
    if (!(ok[0] && ok[1]))
        return std::nullopt;
    return reservation;
}

bool Reservation::isStillAt(const QByteArray& path) const {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0
           && info.st_mtim.tv_sec == modifiedSeconds && quint32(info.st_mtim.tv_nsec) == modifiedNanoseconds
           && FileIdentity::at(path) == identity;
}

QByteArray TemporaryLedger::lines(const QByteArray& path, const Noted& noted) {
    if (noted.reservation)
        return line('r', path, noted.reservation->text());
    QByteArray text = line('+', path);
    if (noted.identity)
        text += line('=', path, noted.identity->text());
    return text;
}

TemporaryLedger::TemporaryLedger() = default;

TemporaryLedger::~TemporaryLedger() { closeRecord(); }

TemporaryLedger& TemporaryLedger::process() {
    // Never destroyed: a job may still be finishing while the process exits.
    static TemporaryLedger* ledger = new TemporaryLedger;
    return *ledger;
}

bool TemporaryLedger::keepRecordIn(const QString& folder) { return keepRecordIn(folder, RecordSetup{}); }

bool TemporaryLedger::keepRecordIn(const QString& folder, const RecordSetup& setup) {
    const QByteArray dir = pathBytes(QDir::cleanPath(QDir(folder).absolutePath()));
    if (!QDir().mkpath(pathFromBytes(dir)))
        return false;
    ::chmod(dir.constData(), 0700);
    QByteArray named;
    const int fd = makeLockedRecord(dir, setup, named);
    if (fd < 0)
        return false;
    std::lock_guard lock(m_mutex);
    if (m_record >= 0)
        ::close(m_record);
    m_record = fd;
    m_recordPath = named;
    m_recordSize = 0;
    for (auto it = m_noted.cbegin(); it != m_noted.cend(); ++it)
        writeLine(lines(it.key(), *it));
    return true;
}

QString TemporaryLedger::recordPath() const {
    std::lock_guard lock(m_mutex);
    return pathFromBytes(m_recordPath);
}

void TemporaryLedger::writeLine(const QByteArray& text) {
    if (m_record < 0)
        return;
    // One write per line: a process killed half-way leaves at most its last line torn, which a reader skips.
    // A record that cannot be written only means a later start cleans less.
    if (::write(m_record, text.constData(), size_t(text.size())) > 0)
        m_recordSize += text.size();
}

void TemporaryLedger::startRecordAfresh() {
    if (m_record >= 0 && ::ftruncate(m_record, 0) == 0)
        m_recordSize = 0;
}

QByteArray TemporaryLedger::noteBeforeMaking(const QByteArray& folder, const QString& prefix,
                                             const std::optional<FileIdentity>& identity) {
    std::lock_guard lock(m_mutex);
    QByteArray path;
    do
        path = folder + '/' + pathBytes(prefix) + randomLetters(6);
    while (m_noted.contains(path));
    const Noted noted{identity, std::nullopt};
    m_noted.insert(path, noted);
    writeLine(lines(path, noted));
    return path;
}

void TemporaryLedger::noteMade(const QByteArray& path, int fd) {
    const std::optional<FileIdentity> identity = FileIdentity::of(fd);
    if (!identity)
        return; // noted by name only: a later start leaves it, since it cannot tell it is ours
    std::lock_guard lock(m_mutex);
    const auto it = m_noted.find(path);
    if (it == m_noted.end())
        return;
    it->identity = identity;
    writeLine(line('=', path, identity->text()));
}

void TemporaryLedger::forget(const QByteArray& path) {
    std::lock_guard lock(m_mutex);
    if (!m_noted.remove(path))
        return;
    writeLine(line('-', path));
    // Nothing left to clean: once it has grown a little, the record starts afresh, so it stays about as long as
    // what is in use at once.
    constexpr qint64 longRecord = 64 * 1024;
    if (m_noted.isEmpty() && m_recordSize > longRecord)
        startRecordAfresh();
}

int TemporaryLedger::makeFile(const QString& folder, const QString& prefix, QString& path, bool evenWhileQuitting) {
    const QString failure = QStringLiteral("Cannot create a file in \"%1\"").arg(folder);
    if (quitting::writingStopped() && !evenWhileQuitting) {
        quitting::noteRefused();
        throw PlatformError::fromErrno(failure, ECANCELED);
    }
    const QByteArray dir = pathBytes(folder);
    // Where the file system allows, the file is made without a name first and noted with what it is before it
    // is given its name, so that no moment exists in which a kill leaves it named but not known to be ours.
    const int unnamed = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        const std::optional<FileIdentity> identity = FileIdentity::of(unnamed);
        const QByteArray handle = "/proc/self/fd/" + QByteArray::number(unnamed);
        for (int attempt = 0; identity && attempt < attempts; ++attempt) {
            const QByteArray candidate = noteBeforeMaking(dir, prefix, identity);
            if (::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0) {
                path = pathFromBytes(candidate);
                return unnamed;
            }
            const int error = errno;
            forget(candidate);
            if (error != EEXIST)
                break; // named the usual way below
        }
        ::close(unnamed);
    }
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QByteArray candidate = noteBeforeMaking(dir, prefix);
        const int fd =
            ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            noteMade(candidate, fd);
            path = pathFromBytes(candidate);
            return fd;
        }
        const int error = errno;
        forget(candidate);
        if (error != EEXIST)
            throw PlatformError::fromErrno(failure, error);
    }
    throw PlatformError::fromErrno(failure, EEXIST);
}

QString TemporaryLedger::makeFolder(const QString& parent, const QString& prefix) {
    const QString failure = QStringLiteral("Cannot create a folder in \"%1\"").arg(parent);
    if (quitting::writingStopped()) {
        quitting::noteRefused();
        throw PlatformError::fromErrno(failure, ECANCELED);
    }
    const QByteArray dir = pathBytes(parent);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QByteArray candidate = noteBeforeMaking(dir, prefix);
        if (::mkdir(candidate.constData(), 0700) == 0) {
            const int fd = ::open(candidate.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                noteMade(candidate, fd);
                ::close(fd);
            }
            return pathFromBytes(candidate);
        }
        const int error = errno;
        forget(candidate);
        if (error != EEXIST)
            throw PlatformError::fromErrno(failure, error);
    }
    throw PlatformError::fromErrno(failure, EEXIST);
}

int TemporaryLedger::reserveName(const QString& path) {
    const QByteArray name = pathBytes(QDir::cleanPath(QDir().absoluteFilePath(path)));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, SafeWrite::newFileMode());
    if (fd < 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot create \"%1\"").arg(path), errno);
    // A kill before the note is written leaves the empty file unnoted: the one moment a later start cannot
    // tell it is ours, and so leaves it.
    const std::optional<Reservation> reservation = Reservation::of(fd);
    if (reservation) {
        std::lock_guard lock(m_mutex);
        const Noted noted{reservation->identity, reservation};
        m_noted.insert(name, noted);
        writeLine(lines(name, noted));
    }
    return fd;
}

void TemporaryLedger::strikeOff(const QString& path) { forget(pathBytes(path)); }

QStringList TemporaryLedger::removeAll() {
    std::lock_guard lock(m_mutex);
    QStringList removed;
    for (auto it = m_noted.cbegin(); it != m_noted.cend(); ++it) {
        struct stat info {};
        if (it->reservation) {
            if (it->reservation->isStillAt(it.key()) && ::unlink(it.key().constData()) == 0)
                removed.append(pathFromBytes(it.key()));
            continue;
        }
        // Only what is still the very file or folder made here; never through a link put in its place.
        if (!it->identity || FileIdentity::at(it.key()) != it->identity || ::lstat(it.key().constData(), &info) != 0)
            continue;
        std::error_code error;
        if (S_ISDIR(info.st_mode))
            std::filesystem::remove_all(it.key().toStdString(), error);
        else if (::unlink(it.key().constData()) != 0)
            continue;
        if (!error)
            removed.append(pathFromBytes(it.key()));
    }
    m_noted.clear();
    startRecordAfresh();
    return removed;
}

qsizetype TemporaryLedger::count() const {
    std::lock_guard lock(m_mutex);
    return m_noted.size();
}

void TemporaryLedger::closeRecord() {
    std::lock_guard lock(m_mutex);
    if (m_record < 0)
        return;
    if (m_noted.isEmpty())
        ::unlink(m_recordPath.constData());
    ::close(m_record);
    m_record = -1;
}

void TemporaryLedger::abandon() {
    std::lock_guard lock(m_mutex);
    if (m_record >= 0)
        ::close(m_record);
    m_record = -1;
    m_noted.clear();
}

} // namespace kv
