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

} // namespace userfiles
} // namespace kv
