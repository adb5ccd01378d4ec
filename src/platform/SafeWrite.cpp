// SPDX-License-Identifier: MIT
#include "platform/SafeWrite.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/Quitting.h"
#include "platform/TemporaryLedger.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace kv {
namespace {

QByteArray native(const QString& path) { return pathBytes(path); }

const QString& noModeSource() {
    static const QString none;
    return none;
}

// The temporary name beside a destination, before its six random characters: ".<start of the name>.kv-". Only
// the start of a long name is kept, cut where a character begins, so the temporary name fits wherever the
// destination's name fits.
QByteArray temporaryPrefix(const QByteArray& fileName) {
    constexpr qsizetype keptBytes = 64;
    qsizetype cut = std::min(fileName.size(), keptBytes);
    while (cut > 0 && cut < fileName.size() && (uchar(fileName.at(cut)) & 0xC0) == 0x80)
        --cut;
    return '.' + fileName.left(cut) + ".kv-";
}

// Gives the new file the owner, group and permissions of the file it stands in for, as far as this process may
// set them: root keeps a replaced file its owner's; anyone else keeps at least a group they belong to.
void takeOwnershipAndMode(int fd, const struct stat& existing) {
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), existing.st_gid);
    }
    // After fchown, which may clear the set-id bits.
    ::fchmod(fd, existing.st_mode & 07777);
}

// Closes and removes a temporary file unless released; either way it leaves the process's ledger.
class TemporaryFile {
public:
    TemporaryFile(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    ~TemporaryFile() {
        closeFd();
        if (!m_path.isEmpty()) {
            ::unlink(m_path.constData());
            TemporaryLedger::process().strikeOff(pathFromBytes(m_path));
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    const QByteArray& path() const { return m_path; }
    int closeFd() {
        int rc = 0;
        if (m_fd >= 0)
            rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }
    QByteArray release() { return std::exchange(m_path, QByteArray()); }

private:
    int m_fd;
    QByteArray m_path;
};

// The finished temporary takes the permissions the file it stands in for has now, just before it takes that
// file's place: a chmod made while the result was being written is the latest word on them.
void takeModeNow(const QString& temporary, const QString& standsFor) {
    struct stat existing {};
    if (::stat(native(standsFor).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::chmod(native(temporary).constData(), existing.st_mode & 07777);
}

[[noreturn]] void failMove(const QString& from, const QString& to, int error) {
    throw PlatformError::fromErrno(QStringLiteral("Cannot move \"%1\" to \"%2\"").arg(from, to), error);
}

// Where neither a no-replace rename nor a hard link exists, the name is reserved by creating it, exclusively and
// empty, and the file is renamed over that reservation: a file that is there is never replaced, and the name
// never shows anything but nothing, the empty reservation for a moment, or the whole file. Another process
// could only slip a file in by removing our reservation in the instant before the rename. A kill in between
// leaves the reservation: noted in the ledger, it goes at the next start while it is still that empty file
// (Leftovers.h), and the job that made it never reported the name as written.
void moveOverReservation(const QString& from, const QString& to) {
    const QString reserved = QDir::cleanPath(QFileInfo(to).absoluteFilePath());
    const QByteArray reservedBytes = native(reserved);
    TemporaryLedger& ledger = TemporaryLedger::process();
    int fd = -1;
    try {
        fd = ledger.reserveName(reserved);
    } catch (const PlatformError& error) {
        failMove(from, to, error.code());
    }
    struct stat ours {};
    ::fstat(fd, &ours);
    ::close(fd);
    const auto stillOurs = [&] {
        struct stat now {};
        return ::lstat(reservedBytes.constData(), &now) == 0 && now.st_dev == ours.st_dev
               && now.st_ino == ours.st_ino && now.st_size == 0;
    };
    // Only our reservation goes again, never a file that took its place.
    const auto fail = [&](int error) {
        if (stillOurs())
            ::unlink(reservedBytes.constData());
        ledger.strikeOff(reserved);
        failMove(from, to, error);
    };
    if (!stillOurs())
        fail(EEXIST); // somebody took the name meanwhile
    if (::rename(native(from).constData(), reservedBytes.constData()) != 0)
        fail(errno);
    ledger.strikeOff(reserved);
}

// The finished temporary takes the name `path`, replacing what is there, and leaves the ledger.
void renameIntoPlace(const QString& temporary, const QString& path, const SafeWrite::BeforeReplacing& check = {}) {
    TemporaryFile temp(-1, native(temporary)); // removed unless the rename takes it
    if (check)
        check();
    takeModeNow(temporary, path);
    if (::rename(native(temporary).constData(), native(path).constData()) != 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), errno);
    TemporaryLedger::process().strikeOff(temporary);
    temp.release();
}

// The finished temporary takes the name `path` unless that name is taken (EEXIST), and leaves the ledger.
void placeWithoutReplacing(const QString& temporary, const QString& path, const SafeWrite::NoReplaceCalls& calls) {
    TemporaryFile temp(-1, native(temporary)); // removed unless the move takes it
    try {
        SafeWrite::moveNoReplace(temporary, path, calls);
    } catch (const PlatformError& error) {
        // The cause, naming the user's file rather than the temporary.
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), error.code());
    }
    TemporaryLedger::process().strikeOff(temporary);
    temp.release();
}

} // namespace

const SafeWrite::NoReplaceCalls& SafeWrite::NoReplaceCalls::system() {
    static const NoReplaceCalls calls{
        [](const char* from, const char* to) {
            return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
        },
        [](const char* from, const char* to) { return ::link(from, to); },
    };
    return calls;
}

SafeWrite::SafeWrite() : SafeWrite(WriteFunction(&::write)) {}
SafeWrite::SafeWrite(WriteFunction write) : SafeWrite(std::move(write), NoReplaceCalls::system()) {}
SafeWrite::SafeWrite(WriteFunction write, NoReplaceCalls calls) : m_write(std::move(write)), m_calls(std::move(calls)) {}

QString SafeWrite::writeTemporaryBeside(const QString& destination, const QByteArray* bytes,
                                         const QString* sourceFile, const QString* modeFrom) const {
    const QFileInfo info(destination);
    QString made;
    const int fd = TemporaryLedger::process().makeFile(info.absolutePath(),
                                                       pathFromBytes(temporaryPrefix(native(info.fileName()))), made);
    TemporaryFile temp(fd, native(made));
    // A file written over another keeps that file's owner and permissions (a private photo stays private, and
    // its owner can still open it); a new one gets the usual permissions.
    struct stat existing {};
    const QByteArray modeSource = native(modeFrom ? *modeFrom : destination);
    if (::stat(modeSource.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        takeOwnershipAndMode(fd, existing);
    else
        ::fchmod(fd, newFileMode());

    if (bytes) {
        writeAll(m_write, fd, bytes->constData(), bytes->size(), destination);
    } else {
        const int in = ::open(native(*sourceFile).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            throw PlatformError::fromErrno(QStringLiteral("Cannot read \"%1\"").arg(*sourceFile), errno);
        TemporaryFile input(in, QByteArray()); // closes only
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw PlatformError::fromErrno(QStringLiteral("Cannot read \"%1\"").arg(*sourceFile), errno);
            }
            if (n == 0)
                break;
            writeAll(m_write, fd, buffer, n, destination);
        }
    }
    if (::fsync(fd) != 0 || temp.closeFd() != 0)
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(destination), errno);
    return pathFromBytes(temp.release());
}

void SafeWrite::writeReplacing(const QString& path, const QByteArray& bytes, const BeforeReplacing& check) const {
    renameIntoPlace(writeTemporaryBeside(path, &bytes, nullptr), path, check);
}

void SafeWrite::writeNew(const QString& path, const QByteArray& bytes) const {
    placeWithoutReplacing(writeTemporaryBeside(path, &bytes, nullptr), path, m_calls);
}

void SafeWrite::commitReplacing(const QString& source, const QString& destination,
                                const BeforeReplacing& check) const {
    renameIntoPlace(writeTemporaryBeside(destination, nullptr, &source), destination, check);
}

// A prepared file takes its permissions from no file (writeTemporaryBeside finds none at an empty path).
SafeWrite::PreparedFile SafeWrite::prepareNew(const QString& destination, const QString& source) const {
    return PreparedFile(writeTemporaryBeside(destination, nullptr, &source, &noModeSource()), m_calls);
}

SafeWrite::PreparedFile SafeWrite::prepareNew(const QString& destination, const QByteArray& bytes) const {
    return PreparedFile(writeTemporaryBeside(destination, &bytes, nullptr, &noModeSource()), m_calls);
}

SafeWrite::PreparedFile::PreparedFile(PreparedFile&& other) noexcept
    : m_temporary(std::exchange(other.m_temporary, QString())), m_calls(other.m_calls) {}

SafeWrite::PreparedFile::~PreparedFile() {
    if (m_temporary.isEmpty())
        return;
    ::unlink(native(m_temporary).constData());
    TemporaryLedger::process().strikeOff(m_temporary);
}

bool SafeWrite::PreparedFile::placeUnlessTaken(const QString& path) {
    try {
        moveNoReplace(m_temporary, path, m_calls);
    } catch (const PlatformError& error) {
        if (error.code() == EEXIST)
            return false;
        // The cause, naming the user's file rather than the temporary.
        throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), error.code());
    }
    TemporaryLedger::process().strikeOff(m_temporary);
    m_temporary.clear();
    return true;
}

void SafeWrite::replaceInput(const QString& input, const QString& source, const QString& output,
                             const BeforeReplacing& check) const {
    const QString in = QFileInfo(input).absoluteFilePath();
    const QString out = QFileInfo(output).absoluteFilePath();
    if (in == out) {
        commitReplacing(source, out, check);
        return;
    }
    const QString temp = writeTemporaryBeside(out, nullptr, &source, &in);
    {
        TemporaryFile unplaced(-1, native(temp)); // removed when the check stops the placing
        if (check)
            check();
        takeModeNow(temp, in);
        unplaced.release();
    }
    struct stat placed {};
    ::stat(native(temp).constData(), &placed);
    placeWithoutReplacing(temp, out, m_calls);
    // Takes the new file away again, so that the entry fails whole instead of leaving a second copy beside the
    // original. Only the file placed here.
    const auto takeBackPlaced = [&] {
        struct stat now {};
        if (::lstat(native(out).constData(), &now) == 0 && now.st_dev == placed.st_dev && now.st_ino == placed.st_ino)
            ::unlink(native(out).constData());
    };
    // The input is looked at again right before it goes: placing took a moment.
    if (check) {
        try {
            check();
        } catch (...) {
            takeBackPlaced();
            throw;
        }
    }
    if (::unlink(native(in).constData()) != 0 && errno != ENOENT) {
        // The input stays (another user's file in a sticky folder, say).
        const int error = errno;
        takeBackPlaced();
        throw PlatformError::fromErrno(QStringLiteral("Cannot remove \"%1\"").arg(input), error);
    }
}

void SafeWrite::moveNoReplace(const QString& from, const QString& to, const NoReplaceCalls& calls) {
    const QByteArray src = native(from);
    const QByteArray dst = native(to);
    if (calls.renameNoReplace(src.constData(), dst.constData()) == 0)
        return;
    if (!noReplaceRenameMissing(errno))
        failMove(from, to, errno);
    // No RENAME_NOREPLACE here: link() refuses an existing name just the same.
    if (calls.link(src.constData(), dst.constData()) == 0) {
        ::unlink(src.constData());
        return;
    }
    if (!hardLinksMissing(errno))
        failMove(from, to, errno);
    moveOverReservation(from, to);
}

bool SafeWrite::noReplaceRenameMissing(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool SafeWrite::hardLinksMissing(int error) { return error == EPERM || error == EMLINK || noReplaceRenameMissing(error); }

void SafeWrite::writeAll(const WriteFunction& write, int fd, const char* data, qint64 size, const QString& path) {
    // A process that is quitting stops writing here, between pieces of even the largest file.
    quitting::checkWriting(path);
    while (size > 0) {
        const ssize_t n = write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), errno);
        }
        if (n == 0)
            throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), ENOSPC);
        data += n;
        size -= n;
    }
}

mode_t SafeWrite::newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

void SafeWrite::makeFolder(const QString& path) {
    // Made one level at a time by name bytes, so a folder whose name is not UTF-8 is made as named.
    const QByteArray full = native(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    struct stat info {};
    if (::stat(full.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    for (qsizetype slash = full.indexOf('/', 1);; slash = full.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? full : full.left(slash);
        if (::mkdir(level.constData(), 0777) != 0 && errno != EEXIST)
            throw PlatformError::fromErrno(QStringLiteral("Cannot create the folder \"%1\"").arg(path), errno);
        if (slash < 0)
            break;
    }
    if (::stat(full.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw PlatformError::fromErrno(QStringLiteral("Cannot create the folder \"%1\"").arg(path), ENOTDIR);
}

} // namespace kv
