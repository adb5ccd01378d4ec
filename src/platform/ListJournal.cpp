// SPDX-License-Identifier: MIT
#include "platform/ListJournal.h"

#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "platform/TemporaryLedger.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

std::optional<ListJournal::Contents> ListJournal::readEach(const std::function<void(const JournalRecord&)>& visit) {
    std::optional<Contents> contents = read();
    if (contents) {
        for (const JournalRecord& record : std::as_const(contents->records))
            visit(record);
        contents->records.clear();
    }
    return contents;
}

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

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file a path leads to: the path itself, or where the links at its end lead (a link's target may be relative
// to its folder). A missing file is where a list would go. Nothing, with the reason, for a link in a loop or one
// that cannot be read.
std::optional<QByteArray> followLinks(QByteArray path, QString& why) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size()) {
            why = systemText(length < 0 ? errno : ENAMETOOLONG);
            return std::nullopt;
        }
        target.truncate(length);
        if (!target.startsWith('/'))
            target = path.left(path.lastIndexOf('/') + 1) + target;
        path = target;
    }
    why = systemText(ELOOP);
    return std::nullopt;
}

// Whether the file at `path` begins as every stored list does; one that cannot be opened is not known to.
bool beginsAsAList(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const QByteArray header = journalformat::header();
    QByteArray start(header.size(), Qt::Uninitialized);
    struct stat info {};
    const bool list = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                      && ::pread(fd, start.data(), size_t(start.size()), 0) == start.size() && start == header;
    ::close(fd);
    return list;
}

class FileJournal final : public ListJournal {
public:
    explicit FileJournal(QByteArray path) : m_path(std::move(path)) {}
    ~FileJournal() override { closeFile(); }

    std::optional<Contents> read() override {
        QList<JournalRecord> records;
        std::optional<Contents> contents =
            readEach([&records](const JournalRecord& record) { records.append(record); });
        if (contents)
            contents->records = std::move(records);
        return contents;
    }

    std::optional<Contents> readEach(const std::function<void(const JournalRecord&)>& visit) override {
        closeFile();
        m_unreadable.clear();
        m_readOnly.clear();
        m_asideFailure.clear();
        m_linkedFile.clear();
        m_damagedBehindLink = false;
        const std::optional<QByteArray> target = followLinks(m_path, m_unreadable);
        if (!target)
            return std::nullopt;
        if (*target != m_path) {
            // Named in messages as the person finds it, without the link's ".." steps.
            char resolved[PATH_MAX];
            m_linkedFile = pathFromBytes(::realpath(target->constData(), resolved) ? QByteArray(resolved) : *target);
        }
        // Non-blocking, so that a FIFO in the list's place cannot hold the window; a regular file reads the same.
        int fd = ::open(target->constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT)
                return std::nullopt; // nothing stored
            if (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY) {
                fd = ::open(target->constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
                if (fd >= 0)
                    m_readOnly = systemText(error);
            }
            if (fd < 0) {
                m_unreadable = systemText(errno);
                return std::nullopt;
            }
        }
        m_fd = fd;
        Contents contents;
        {
            const FileLock lock(m_fd, LOCK_SH);
            if (::fstat(m_fd, &m_known) != 0 || !S_ISREG(m_known.st_mode)) {
                m_unreadable = systemText(S_ISDIR(m_known.st_mode) ? EISDIR : EINVAL);
                closeFile();
                return std::nullopt;
            }
            // Read a part at a time: a long store costs a part and a record of memory, never the whole file.
            journalformat::RecordReader reader(qint64(m_known.st_size));
            QByteArray part(1 << 20, Qt::Uninitialized);
            qint64 offset = 0;
            JournalRecord record;
            for (;;) {
                const journalformat::RecordReader::Step step = reader.next(record);
                if (step == journalformat::RecordReader::Step::Record) {
                    visit(record);
                    continue;
                }
                if (step == journalformat::RecordReader::Step::End)
                    break;
                const ssize_t n = ::pread(m_fd, part.data(), size_t(part.size()), off_t(offset));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    // Writers hold the lock to change the file, so it cannot shrink under us: the disk failed.
                    m_unreadable = systemText(n < 0 ? errno : EIO);
                    closeFile();
                    return std::nullopt;
                }
                reader.feed(part.constData(), n);
                offset += n;
            }
            contents = reader.contents();
        }
        m_knownSize = qint64(m_known.st_size);
        // Appending after a torn record would hide what follows it, and to a file without the header would make
        // records of no list: the next save writes the whole list.
        m_appendable = !contents.torn && m_readOnly.isEmpty() && m_knownSize >= journalformat::header().size();
        m_damagedBehindLink = !m_linkedFile.isEmpty() && contents.damaged;
        return contents;
    }

    bool append(const QList<JournalRecord>& records) override {
        if (m_fd < 0 || !m_appendable || !refusal().isEmpty())
            return false;
        const FileLock lock(m_fd, LOCK_EX);
        struct stat now {};
        struct stat named {};
        // Through a link, as a read goes: the file the path leads to now must still be the one written to.
        if (::fstat(m_fd, &now) != 0 || ::stat(m_path.constData(), &named) != 0 || !sameFile(now, named)
            || !sameFile(now, m_known) || qint64(now.st_size) != m_knownSize)
            return false; // another writer replaced or extended the list since
        const QByteArray bytes = journalformat::frame(records);
        if (!writeAllBytes(m_fd, bytes)) {
            m_error = systemText(errno);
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
        if (const QString refused = refusal(); !refused.isEmpty()) {
            m_error = refused;
            return false;
        }
        // Written in the folder of the file the path leads to and renamed over that file: a link stays a link.
        QString why;
        const std::optional<QByteArray> target = followLinks(m_path, why);
        if (!target) {
            m_error = why;
            return false;
        }
        if (const QString refused = notOursBehindLink(*target); !refused.isEmpty()) {
            m_error = refused;
            return false;
        }
        const QByteArray bytes = journalformat::header() + journalformat::frame(records);
        const QFileInfo info(pathFromBytes(*target));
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
            m_error = systemText(errno);
            ::close(fd);
            ::unlink(temporaryBytes.constData());
            TemporaryLedger::process().strikeOff(temporary);
            return false;
        };
        if (!writeAllBytes(fd, bytes) || ::fsync(fd) != 0 || ::rename(temporaryBytes.constData(), target->constData()) != 0)
            return fail();
        TemporaryLedger::process().strikeOff(temporary);
        syncFolder(pathBytes(info.absolutePath()));
        closeFile();
        // The renamed file, open for the appends that follow.
        ::close(fd);
        m_fd = ::open(target->constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        m_appendable = m_fd >= 0 && ::fstat(m_fd, &m_known) == 0;
        m_knownSize = bytes.size();
        m_bytesWritten += bytes.size();
        return true;
    }

    bool sync() override {
        if (m_fd < 0 || ::fdatasync(m_fd) != 0) {
            m_error = systemText(m_fd < 0 ? EBADF : errno);
            return false;
        }
        return true;
    }

    void remove() override {
        if (!refusal().isEmpty())
            return;
        closeFile();
        QString why;
        const std::optional<QByteArray> target = followLinks(m_path, why);
        if (target && notOursBehindLink(*target).isEmpty())
            ::unlink(target->constData());
    }

    std::optional<QString> setAside() override {
        // Only what is at the list's own place moves: behind a link, the link and never the file it leads to,
        // which may be anybody's (and whose being read-only therefore does not matter). A file of ours made
        // read-only stays as it is, where it is.
        struct stat info {};
        const bool link = ::lstat(m_path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
        if (const QString refused = refusal(/*linkOnly=*/link); !refused.isEmpty()) {
            m_error = refused;
            return std::nullopt;
        }
        closeFile();
        const QString from = pathFromBytes(m_path);
        const QString stem = from + QStringLiteral(".damaged-")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (int attempt = 1; attempt < 100; ++attempt) {
            const QString aside = attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
            try {
                SafeWrite::moveNoReplace(from, aside);
                if (link)
                    m_readOnly.clear(); // that was the file behind the link, which the list no longer uses
                return aside;
            } catch (const PlatformError& error) {
                if (error.code() == EEXIST)
                    continue;
                m_asideFailure = m_error = error.message();
                return std::nullopt;
            }
        }
        m_asideFailure = m_error = systemText(EEXIST);
        return std::nullopt;
    }

    QString unreadable() const override { return m_unreadable; }
    QString readOnly() const override { return m_readOnly; }
    QString location() const override { return pathFromBytes(m_path); }
    QString linkedFile() const override { return m_linkedFile; }
    QString lastError() const override { return m_error; }

private:
    // Why nothing may be written over the stored list now; empty when it may. With `linkOnly`, only a link at the
    // list's place is to change, and a read-only file behind it is no reason.
    QString refusal(bool linkOnly = false) const {
        if (!m_unreadable.isEmpty())
            return QStringLiteral("the stored list could not be read (%1)").arg(m_unreadable);
        if (!m_readOnly.isEmpty() && !linkOnly)
            return m_readOnly;
        if (!m_asideFailure.isEmpty())
            return QStringLiteral("the stored list could not be kept aside (%1)").arg(m_asideFailure);
        return {};
    }
    // Why the file `target`, where the list's place leads, may not be written over or removed; empty when it may:
    // it is the list's place itself, nothing is there yet, or it holds a list that the last read did not find
    // damaged. Anything else behind a link is somebody's file, or a list kept for the person as it is.
    QString notOursBehindLink(const QByteArray& target) const {
        if (target == m_path)
            return {};
        if (m_damagedBehindLink)
            return QStringLiteral("\"%1\", which \"%2\" links to, is damaged and is left as it is")
                .arg(m_linkedFile, location());
        struct stat info {};
        if (::lstat(target.constData(), &info) != 0 && errno == ENOENT)
            return {};
        if (beginsAsAList(target))
            return {};
        return QStringLiteral("\"%1\", which \"%2\" links to, holds no list and is left as it is")
            .arg(pathFromBytes(target), location());
    }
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
    QString m_unreadable;
    QString m_readOnly;
    QString m_asideFailure;
    QString m_linkedFile;
    bool m_damagedBehindLink = false; // the last read found the list behind a link damaged
};

class MemoryJournal final : public ListJournal {
public:
    explicit MemoryJournal(std::shared_ptr<MemoryJournalBytes> stored) : m_stored(std::move(stored)) {}

    std::optional<Contents> read() override {
        m_version = m_stored->version;
        if (!m_stored->unreadable.isEmpty() || !m_stored->bytes)
            return std::nullopt;
        Contents contents = journalformat::parse(*m_stored->bytes);
        m_appendable = !contents.torn;
        return contents;
    }

    bool append(const QList<JournalRecord>& records) override {
        if (!m_appendable || !m_stored->bytes || m_stored->version != m_version || refused())
            return false;
        const QByteArray bytes = journalformat::frame(records);
        *m_stored->bytes += bytes;
        written(bytes.size());
        return true;
    }

    bool rewrite(const QList<JournalRecord>& records) override {
        if (refused())
            return false;
        m_stored->bytes = journalformat::header() + journalformat::frame(records);
        m_appendable = true;
        written(m_stored->bytes->size());
        return true;
    }

    void remove() override {
        if (refused())
            return;
        m_stored->bytes.reset();
        m_version = ++m_stored->version;
    }

    std::optional<QString> setAside() override {
        if (refused() || !m_stored->bytes)
            return std::nullopt;
        m_stored->setAside.append(*m_stored->bytes);
        m_stored->bytes.reset();
        m_version = ++m_stored->version;
        return QStringLiteral("memory (set aside %1)").arg(m_stored->setAside.size());
    }

    QString unreadable() const override { return m_stored->unreadable; }
    QString readOnly() const override { return m_stored->readOnly; }
    QString location() const override { return QStringLiteral("memory"); }
    QString lastError() const override { return m_error; }

private:
    bool refused() {
        m_error = !m_stored->unreadable.isEmpty() ? m_stored->unreadable : m_stored->readOnly;
        return !m_error.isEmpty();
    }
    void written(qint64 size) {
        m_version = ++m_stored->version;
        m_stored->bytesWritten += size;
        m_bytesWritten += size;
    }

    std::shared_ptr<MemoryJournalBytes> m_stored;
    quint64 m_version = 0;
    bool m_appendable = false;
    QString m_error;
};

} // namespace

std::unique_ptr<ListJournal> openFileJournal(const QString& path) {
    return std::make_unique<FileJournal>(pathBytes(path));
}

std::unique_ptr<ListJournal> openMemoryJournal(std::shared_ptr<MemoryJournalBytes> stored) {
    return std::make_unique<MemoryJournal>(std::move(stored));
}

} // namespace kv
