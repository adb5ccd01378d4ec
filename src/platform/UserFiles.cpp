// SPDX-License-Identifier: MIT
#include "platform/UserFiles.h"

#include "platform/ByteCountFormat.h"
#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"

#include <QLocale>

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kv::userfiles {
namespace {

QString cannotRead(const QString& path) { return QStringLiteral("Cannot read \"%1\"").arg(path); }

thread_local qint64 bytesReadHere = 0;

// Closes the descriptor on every path out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens a regular file for reading; -1 with errno set otherwise (EINVAL for anything but a regular file).
// O_NONBLOCK keeps the open itself from waiting for a FIFO's writer; it is cleared again for the read.
int openRegular(const QString& path, struct stat& info) {
    const QByteArray name = pathBytes(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        const int error = statted ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads up to `limit` bytes; false with errno on a read error.
bool readUpTo(int fd, qint64 limit, qint64 sizeHint, QByteArray& out) {
    out.reserve(qsizetype(std::min(limit, std::max<qint64>(sizeHint, 0)) + 1));
    char buffer[1 << 16];
    while (out.size() < limit) {
        const qint64 wanted = std::min<qint64>(sizeof buffer, limit - out.size());
        const ssize_t n = ::read(fd, buffer, size_t(wanted));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        bytesReadHere += n;
        out.append(buffer, n);
    }
    return true;
}

QString fileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A file over the limit beside the limit, both in the same units: rounded as file sizes are everywhere, or to
// the byte when rounding would show the two alike.
QString tooLargeReason(const QString& name, qint64 size) {
    QString sizeText = formatByteCount(size);
    QString limitText = formatByteCount(largestInput);
    if (sizeText == limitText) {
        const QLocale locale;
        sizeText = L("size_in_bytes").arg(locale.toString(size));
        limitText = L("size_in_bytes").arg(locale.toString(largestInput));
    }
    return L("reason_file_too_large").arg(name, sizeText, limitText);
}

} // namespace

bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(pathBytes(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const QString& path) {
    struct stat info {};
    return ::stat(pathBytes(path).constData(), &info) == 0;
}

std::optional<qint64> regularFileSize(const QString& path) {
    struct stat info {};
    if (::stat(pathBytes(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}

namespace {

// Marks the notes of this form, apart from the older ones of times (digits first).
constexpr char fingerprintTag[] = "f:";
constexpr char contentTag[] = "c:";
// Between a link's own part and the part of the file it leads to. No spaces: notes are stored between spaces.
constexpr char linkSeparator[] = ">";

QByteArray hashText(XXH128_hash_t hash) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest).toHex();
}

// The hash of the rest of an open file, streamed; nothing on a read error. Not counted as bytes held: it keeps
// none of them.
std::optional<QByteArray> hashOfFile(int fd) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), &XXH3_freeState);
    if (!state || XXH3_128bits_reset(state.get()) != XXH_OK)
        return std::nullopt;
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        XXH3_128bits_update(state.get(), buffer.data(), size_t(n));
    }
    return hashText(XXH3_128bits_digest(state.get()));
}

// Whether the drive keeps a file's inode number for the file's life. FAT and exFAT have no inode numbers: the
// kernel's drivers, and FUSE (exfat-fuse, fusefat, most others), number a file as they meet it and again once it
// has left memory, so an unchanged file may show another number after a while. There the number proves nothing and
// the bytes alone decide.
bool keepsInodeNumbers(const struct statfs& drive) {
    constexpr decltype(drive.f_type) fuse = 0x65735546;
    constexpr decltype(drive.f_type) fat = 0x4d44;
    constexpr decltype(drive.f_type) exfat = 0x2011BAB0;
    return drive.f_type != fuse && drive.f_type != fat && drive.f_type != exfat;
}

QByteArray fileIdentity(const struct stat& info, bool inodeKept) {
    return QByteArray::number(quint64(info.st_dev)) + ':'
           + (inodeKept ? QByteArray::number(quint64(info.st_ino)) : QByteArrayLiteral("~"));
}

// Whether the drive the path is on (for a link: the link's own, by its folder) keeps inode numbers; `fd`, when
// open, is the file itself.
bool inodeKeptAt(const QByteArray& native, int fd) {
    struct statfs drive {};
    const int found = fd >= 0 ? ::fstatfs(fd, &drive) : ::statfs(native.constData(), &drive);
    return found != 0 || keepsInodeNumbers(drive);
}

// The fingerprint up to its hash, and the file open for hashing (when a regular file is there to read).
struct Look {
    bool present = false;
    QByteArray identity;
    Descriptor file;
};

// Which file is at the path and its size; a link's own device and inode first. Identity and size are those of the
// file as opened, so the bytes hashed are that file's.
void lookAt(const QString& path, Look& look) {
    const QByteArray native = pathBytes(path);
    struct stat own {};
    if (::lstat(native.constData(), &own) != 0)
        return;
    look.present = true;
    look.identity = fingerprintTag;
    if (S_ISLNK(own.st_mode)) {
        // A save through the link replaces or rewrites the file it leads to and leaves the link as it was.
        const qsizetype slash = native.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : native.left(slash);
        look.identity += fileIdentity(own, inodeKeptAt(folder, -1)) + linkSeparator;
    }
    struct stat info {};
    look.file.fd = openRegular(path, info);
    if (look.file.fd >= 0 || (S_ISLNK(own.st_mode) ? ::stat(native.constData(), &info) == 0 : (info = own, true)))
        look.identity += fileIdentity(info, inodeKeptAt(native, look.file.fd)) + ':'
                         + QByteArray::number(qint64(info.st_size));
}

QByteArray hashPart(int fd) { return fd < 0 ? QByteArrayLiteral("-") : hashOfFile(fd).value_or("?"); }

} // namespace

QByteArray fingerprint(const QString& path) {
    Look look;
    lookAt(path, look);
    if (!look.present)
        return {};
    return look.identity + ':' + hashPart(look.file.fd);
}

bool fingerprintHoldsBytes(const QByteArray& noted) {
    return noted.startsWith(fingerprintTag) && !noted.endsWith(":-") && !noted.endsWith(":?");
}

bool unchangedSince(const QString& path, const QByteArray& noted) {
    Look look;
    lookAt(path, look);
    if (!look.present)
        return noted.isEmpty();
    // Another file, another size, or a note not of this form: changed, without reading a byte.
    if (!noted.startsWith(fingerprintTag) || !noted.startsWith(look.identity + ':')
        || noted.size() == look.identity.size() + 1)
        return false;
    const QByteArray hash = noted.mid(look.identity.size() + 1);
    // A file that could not be hashed then, or cannot now, cannot be shown to hold the same bytes.
    if (hash == "-" || hash == "?" || look.file.fd < 0)
        return false;
    return hashOfFile(look.file.fd) == hash;
}

QByteArray contentNote(const QByteArray& bytes) {
    return contentTag + QByteArray::number(bytes.size()) + ':'
           + hashText(XXH3_128bits(bytes.constData(), size_t(bytes.size())));
}

QByteArray contentNoteOfFile(const QString& path) {
    struct stat info {};
    Descriptor file{openRegular(path, info)};
    if (file.fd < 0)
        return {};
    const std::optional<QByteArray> hash = hashOfFile(file.fd);
    return hash ? contentTag + QByteArray::number(qint64(info.st_size)) + ':' + *hash : QByteArray();
}

bool isContentNote(const QByteArray& note) { return note.startsWith(contentTag); }

bool holds(const QString& path, const QByteArray& note) {
    if (!note.startsWith(contentTag))
        return false;
    struct stat info {};
    Descriptor file{openRegular(path, info)};
    if (file.fd < 0 || !note.startsWith(contentTag + QByteArray::number(qint64(info.st_size)) + ':'))
        return false;
    const std::optional<QByteArray> hash = hashOfFile(file.fd);
    return hash && note == contentTag + QByteArray::number(qint64(info.st_size)) + ':' + *hash;
}

QByteArray read(const QString& path, qint64 limit) {
    OpenFile file(path, limit);
    return file.readAll();
}

std::optional<QByteArray> tryRead(const QString& path, qint64 limit) {
    try {
        return read(path, limit);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
}

QByteArray readHead(const QString& path, qint64 length) {
    struct stat info {};
    Descriptor file{openRegular(path, info)};
    QByteArray bytes;
    if (file.fd < 0 || !readUpTo(file.fd, length, length, bytes))
        return {};
    return bytes;
}

int openForReading(const QString& path) {
    struct stat info {};
    return openRegular(path, info);
}

OpenFile::OpenFile(const QString& path, qint64 limit) : m_path(path), m_limit(limit) {
    struct stat info {};
    m_fd = openRegular(path, info);
    if (m_fd < 0) {
        if (errno == EINVAL)
            throw PlatformError(cannotRead(path) + QStringLiteral(": not a regular file"), EINVAL);
        throw PlatformError::fromErrno(cannotRead(path), errno);
    }
    m_size = qint64(info.st_size);
    if (m_size > limit) {
        ::close(std::exchange(m_fd, -1));
        throw PlatformError(cannotRead(path) + QStringLiteral(": file too large"), EFBIG);
    }
}

OpenFile::~OpenFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

const QByteArray& OpenFile::head(qint64 length) {
    if (m_head.size() < length) {
        QByteArray more;
        if (!readUpTo(m_fd, length - m_head.size(), length - m_head.size(), more))
            throw PlatformError::fromErrno(cannotRead(m_path), errno);
        m_head += more;
    }
    return m_head;
}

QByteArray OpenFile::readAll() {
    QByteArray bytes = std::exchange(m_head, QByteArray());
    // One byte past the limit tells a file that grew while it was read.
    QByteArray rest;
    if (!readUpTo(m_fd, m_limit + 1 - bytes.size(), m_size - bytes.size(), rest))
        throw PlatformError::fromErrno(cannotRead(m_path), errno);
    bytes += rest;
    if (bytes.size() > m_limit)
        throw PlatformError(cannotRead(m_path) + QStringLiteral(": file too large"), EFBIG);
    return bytes;
}

QByteArray OpenFile::readAt(qint64 offset, qint64 length) {
    QByteArray bytes(qsizetype(std::clamp<qint64>(std::min(length, m_size - offset), 0, m_limit)), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::pread(m_fd, bytes.data() + filled, size_t(bytes.size() - filled), off_t(offset + filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformError::fromErrno(cannotRead(m_path), errno);
        }
        if (n == 0)
            break; // the file shrank while it was read
        bytesReadHere += n;
        filled += n;
    }
    bytes.truncate(filled);
    return bytes;
}

qint64 bytesReadOnThisThread() { return bytesReadHere; }

QString whyUnreadable(const QString& path, int error) {
    const QString name = fileNameOf(path);
    const QByteArray native = pathBytes(path);
    struct stat link {};
    struct stat target {};
    const bool isLink = ::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    const bool reached = ::stat(native.constData(), &target) == 0;
    if (isLink && !reached && (errno == ELOOP || error == ELOOP))
        return L("reason_symlink_loop").arg(name);
    if (isLink && !reached && errno == ENOENT) {
        QByteArray destination(4096, '\0');
        const ssize_t length = ::readlink(native.constData(), destination.data(), size_t(destination.size()));
        destination.truncate(std::max<ssize_t>(length, 0));
        return L("reason_dangling_link").arg(name, pathFromBytes(destination));
    }
    if (reached) {
        if (S_ISDIR(target.st_mode))
            return L("reason_is_folder").arg(name);
        if (S_ISFIFO(target.st_mode))
            return L("reason_is_fifo").arg(name);
        if (S_ISSOCK(target.st_mode))
            return L("reason_is_socket").arg(name);
        if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode))
            return L("reason_is_device").arg(name);
        if (error == EFBIG || qint64(target.st_size) > largestInput)
            return tooLargeReason(name, qint64(target.st_size));
    }
    return L("reason_system").arg(name, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace kv::userfiles
