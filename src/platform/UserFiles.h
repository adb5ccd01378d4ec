// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {

// Reading the files a user hands us. Only regular files are read: a FIFO, socket or device named like an image
// would block a job (or the window) for ever, or never end. Files are opened non-blocking and checked on the
// open descriptor, so nothing can be swapped in between the check and the read. Paths may carry raw name
// bytes (PathBytes.h).
namespace userfiles {

// Nothing we read is larger: no image within the decoding limits needs more than a few GiB on disk.
inline constexpr qint64 largestInput = qint64(4) << 30;

// Whether a regular file is at the path (links followed). Looks at the file's attributes only; never opens it.
bool isRegularFile(const QString& path);
// Whether anything is at the path (links followed), without opening it.
bool exists(const QString& path);
// The size of the regular file at the path; nothing for anything else.
std::optional<qint64> regularFileSize(const QString& path);
// What is at the path now, as text that changes whenever another file takes the name or the file's bytes change:
// which file it is (device and inode; on a drive that makes its inode numbers up as it goes, FAT, exFAT and FUSE,
// the device alone) and what it holds (its size and a hash of its bytes). For a symbolic link,
// the link's own device and inode, and the file it leads to. Times, permissions, links and attributes play no
// part: a file system may fake the times (FAT and exFAT through FUSE keep no change time), and a chmod, a hard
// link or an attribute leaves the bytes as they were. Empty when nothing is there. Reads the whole file once.
QByteArray fingerprint(const QString& path);
// Whether the path still holds what `noted` (an earlier fingerprint) describes: the same file with the same bytes.
// A different device, inode or size shows without reading the file; otherwise its bytes are hashed again. A note
// in any other form (an older version's, of times) proves nothing and reads as changed.
bool unchangedSince(const QString& path, const QByteArray& noted);
// Whether `noted` (a fingerprint) holds a hash of the file's bytes: false for what could not be read then (a
// folder, a FIFO, a link leading nowhere, a file the user may not read).
bool fingerprintHoldsBytes(const QByteArray& noted);
// What `bytes` hold, as text: their size and hash, in the form holds() compares.
QByteArray contentNote(const QByteArray& bytes);
// The same for the regular file at the path (links followed); empty when it cannot be read.
QByteArray contentNoteOfFile(const QString& path);
// Whether a regular file at the path (links followed) holds exactly what `note` (a contentNote) describes.
bool holds(const QString& path, const QByteArray& note);
// Whether `note` is in the form contentNote gives.
bool isContentNote(const QByteArray& note);

// The whole file. Throws PlatformError with the system's message ("Cannot read "x": ..."), or with "not a
// regular file" or "file too large".
QByteArray read(const QString& path, qint64 limit = largestInput);
// The same, nothing instead of an error.
std::optional<QByteArray> tryRead(const QString& path, qint64 limit = largestInput);
// Up to `length` bytes from the start of the file; empty when it cannot be read or is no regular file.
QByteArray readHead(const QString& path, qint64 length);
// A descriptor open for reading the regular file at the path (close-on-exec, blocking reads), for reading a
// file too large to hold whole; -1 with errno set otherwise (EINVAL for anything but a regular file). The
// caller closes it.
int openForReading(const QString& path);

// A regular file opened for reading in steps: its start first, the rest only when the start says it is worth
// it. Opening throws PlatformError as read() does (also "file too large" for a file over `limit`).
class OpenFile {
public:
    explicit OpenFile(const QString& path, qint64 limit = largestInput);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    qint64 size() const { return m_size; }
    // The first `length` bytes (fewer for a shorter file); read once, kept for readAll().
    const QByteArray& head(qint64 length);
    // The whole file: the head already read and the rest. Throws PlatformError.
    QByteArray readAll();
    // Up to `length` bytes from `offset` (fewer at the end of the file), for readers that walk a file's
    // structure and skip what they do not need. Throws PlatformError.
    QByteArray readAt(qint64 offset, qint64 length);

private:
    QString m_path;
    qint64 m_limit;
    qint64 m_size = 0;
    int m_fd = -1;
    QByteArray m_head;
};

// How many bytes of user files this thread has read so far, for tests that check a file was not read whole.
qint64 bytesReadOnThisThread();

// Why the item at `path` could not be read, as one sentence naming it by its file name: a folder, a FIFO, a
// symbolic link to nothing or in a loop, a file over the size limit, or the system's text for `error` (errno).
QString whyUnreadable(const QString& path, int error);

} // namespace userfiles
} // namespace kv
