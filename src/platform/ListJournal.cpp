// SPDX-License-Identifier: MIT
#include "platform/ListJournal.h"

#include "platform/PathBytes.h"
#include "platform/TemporaryLedger.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace kv {

namespace journalformat {
namespace {

constexpr qsizetype longestRecordHeader = 40;

quint32 checksum(char kind, const QByteArray& payload) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(&kind), 1);
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(payload.constData()), uInt(payload.size())));
}

} // namespace

QByteArray header() { return QByteArrayLiteral("KVLIST 1\n"); }

QByteArray frame(const QList<JournalRecord>& records) {
    QByteArray bytes;
    for (const JournalRecord& record : records) {
        bytes += record.kind;
        bytes += ' ';
        bytes += QByteArray::number(record.payload.size());
        bytes += ' ';
        bytes += QByteArray::number(checksum(record.kind, record.payload), 16).rightJustified(8, '0');
        bytes += '\n';
        bytes += record.payload;
        bytes += '\n';
    }
    return bytes;
}

ListJournal::Contents parse(const QByteArray& bytes, qint64* goodSize) {
    ListJournal::Contents contents;
    qsizetype at = header().size();
    if (!bytes.startsWith(header())) {
        contents.torn = !bytes.isEmpty();
        if (goodSize)
            *goodSize = 0;
        return contents;
    }
    while (at < bytes.size()) {
        const qsizetype lineEnd = bytes.indexOf('\n', at);
        if (lineEnd < 0 || lineEnd - at > longestRecordHeader) {
            contents.torn = true;
            break;
        }
        const QList<QByteArray> fields = bytes.mid(at, lineEnd - at).split(' ');
        bool lengthOk = false;
        bool crcOk = false;
        const qsizetype length = fields.size() == 3 ? fields[1].toLongLong(&lengthOk) : -1;
        const quint32 crc = fields.size() == 3 && fields[2].size() == 8 ? fields[2].toUInt(&crcOk, 16) : 0;
        const qsizetype payloadAt = lineEnd + 1;
        if (!lengthOk || !crcOk || fields[0].size() != 1 || length < 0 || length > bytes.size() - payloadAt - 1
            || bytes.at(payloadAt + length) != '\n') {
            contents.torn = true;
            break;
        }
        JournalRecord record{fields[0].at(0), bytes.mid(payloadAt, length)};
        if (checksum(record.kind, record.payload) != crc) {
            contents.torn = true;
            break;
        }
        contents.records.append(std::move(record));
        at = payloadAt + length + 1;
    }
    if (goodSize)
        *goodSize = contents.torn ? at : bytes.size();
    return contents;
}

} // namespace journalformat

namespace {

bool writeAllBytes(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Holds an flock for its scope.
class FileLock {
public:
    FileLock(int fd, int operation) : m_fd(fd) { while (::flock(m_fd, operation) != 0 && errno == EINTR) {} }
    ~FileLock() { ::flock(m_fd, LOCK_UN); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

class FileJournal final : public ListJournal {
public:
    explicit FileJournal(QByteArray path) : m_path(std::move(path)) {}
    ~FileJournal() override { closeFile(); }

    std::optional<Contents> read() override {
        closeFile();
        const int fd = ::open(m_path.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return std::nullopt;
        m_fd = fd;
        QByteArray bytes;
        {
            const FileLock lock(m_fd, LOCK_SH);
            char buffer[1 << 16];
            for (;;) {
                const ssize_t n = ::pread(m_fd, buffer, sizeof buffer, off_t(bytes.size()));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                bytes.append(buffer, n);
            }
            ::fstat(m_fd, &m_known);
        }
        m_knownSize = bytes.size();
        qint64 goodSize = 0;
        Contents contents = journalformat::parse(bytes, &goodSize);
        // Appending after a torn record would hide what follows it: the next save writes the whole list.
        m_appendable = !contents.torn;
        return contents;
    }

    bool append(const QList<JournalRecord>& records) override {
        if (m_fd < 0 || !m_appendable)
            return false;
        const FileLock lock(m_fd, LOCK_EX);
        struct stat now {};
        struct stat named {};
        if (::fstat(m_fd, &now) != 0 || ::stat(m_path.constData(), &named) != 0 || !sameFile(now, named)
            || !sameFile(now, m_known) || qint64(now.st_size) != m_knownSize)
            return false; // another writer replaced or extended the list since
        const QByteArray bytes = journalformat::frame(records);
        if (!writeAllBytes(m_fd, bytes)) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            // Whatever part of it got there is cut off again, so that the next record follows a whole one.
            if (::ftruncate(m_fd, off_t(m_knownSize)) != 0)
                m_appendable = false;
            return false;
        }
        m_knownSize += bytes.size();
        m_bytesWritten += bytes.size();
        return true;
    }

    bool rewrite(const QList<JournalRecord>& records) override {
        const QByteArray bytes = journalformat::header() + journalformat::frame(records);
        const QFileInfo info(pathFromBytes(m_path));
        if (!QDir().mkpath(info.absolutePath())) {
            m_error = QStringLiteral("Cannot create the folder \"%1\"").arg(info.absolutePath());
            return false;
        }
        // Written whole beside the list and renamed over it: a kill leaves the old list or the new one.
        QString temporary;
        int fd = -1;
        try {
            fd = TemporaryLedger::process().makeFile(info.absolutePath(), QLatin1Char('.') + info.fileName() + QStringLiteral(".kv-"),
                                                     temporary, /*evenWhileQuitting=*/true);
        } catch (const std::exception& error) {
            m_error = QString::fromUtf8(error.what());
            return false;
        }
        const QByteArray temporaryBytes = pathBytes(temporary);
        const auto fail = [&] {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(temporaryBytes.constData());
            TemporaryLedger::process().strikeOff(temporary);
            return false;
        };
        if (!writeAllBytes(fd, bytes) || ::fsync(fd) != 0
            || ::rename(temporaryBytes.constData(), m_path.constData()) != 0)
            return fail();
        TemporaryLedger::process().strikeOff(temporary);
        syncFolder(pathBytes(info.absolutePath()));
        closeFile();
        // The renamed file, open for the appends that follow.
        ::close(fd);
        m_fd = ::open(m_path.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        m_appendable = m_fd >= 0 && ::fstat(m_fd, &m_known) == 0;
        m_knownSize = bytes.size();
        m_bytesWritten += bytes.size();
        return true;
    }

    bool sync() override {
        if (m_fd < 0 || ::fdatasync(m_fd) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(m_fd < 0 ? EBADF : errno));
            return false;
        }
        return true;
    }

    void remove() override {
        closeFile();
        ::unlink(m_path.constData());
    }

    QString lastError() const override { return m_error; }

private:
    static void syncFolder(const QByteArray& folder) {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    void closeFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_appendable = false;
    }

    QByteArray m_path;
    int m_fd = -1;
    struct stat m_known {};
    qint64 m_knownSize = 0;
    bool m_appendable = false;
    QString m_error;
};

class MemoryJournal final : public ListJournal {
public:
    explicit MemoryJournal(std::shared_ptr<MemoryJournalBytes> stored) : m_stored(std::move(stored)) {}

    std::optional<Contents> read() override {
        m_version = m_stored->version;
        if (!m_stored->bytes)
            return std::nullopt;
        Contents contents = journalformat::parse(*m_stored->bytes);
        m_appendable = !contents.torn;
        return contents;
    }

    bool append(const QList<JournalRecord>& records) override {
        if (!m_appendable || !m_stored->bytes || m_stored->version != m_version)
            return false;
        const QByteArray bytes = journalformat::frame(records);
        *m_stored->bytes += bytes;
        written(bytes.size());
        return true;
    }

    bool rewrite(const QList<JournalRecord>& records) override {
        m_stored->bytes = journalformat::header() + journalformat::frame(records);
        m_appendable = true;
        written(m_stored->bytes->size());
        return true;
    }

    void remove() override {
        m_stored->bytes.reset();
        m_version = ++m_stored->version;
    }

private:
    void written(qint64 size) {
        m_version = ++m_stored->version;
        m_stored->bytesWritten += size;
        m_bytesWritten += size;
    }

    std::shared_ptr<MemoryJournalBytes> m_stored;
    quint64 m_version = 0;
    bool m_appendable = false;
};

} // namespace

std::unique_ptr<ListJournal> openFileJournal(const QString& path) {
    return std::make_unique<FileJournal>(pathBytes(path));
}

std::unique_ptr<ListJournal> openMemoryJournal(std::shared_ptr<MemoryJournalBytes> stored) {
    return std::make_unique<MemoryJournal>(std::move(stored));
}

} // namespace kv
