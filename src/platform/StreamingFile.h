// SPDX-License-Identifier: MIT
#pragma once

#include "platform/SafeWrite.h"

#include <QByteArrayView>
#include <QString>

namespace kv {

// A large new file written in pieces, never held in memory whole: it grows under a hidden temporary name in
// its destination folder and takes its real name only when complete (placeNew), without ever replacing a
// file. Dropped unplaced (a failure on the way), it is removed. Every failure throws PlatformError with the
// system's message.
class StreamingFile {
public:
    // The write(2) used for contents; tests substitute one that fails (a full disk, say).
    using WriteFunction = SafeWrite::WriteFunction;

    // Creates the temporary file in `folder` (which must exist). `calls` place it (tests substitute them).
    explicit StreamingFile(const QString& folder, WriteFunction write = {},
                           SafeWrite::NoReplaceCalls calls = SafeWrite::NoReplaceCalls::system());
    ~StreamingFile();
    StreamingFile(const StreamingFile&) = delete;
    StreamingFile& operator=(const StreamingFile&) = delete;

    // Writes at the current position and moves past the bytes.
    void write(QByteArrayView bytes);
    void write(const char* data, qint64 size) { write(QByteArrayView(data, size)); }
    // The current position; seek moves it (writing past the end grows the file).
    qint64 position() const { return m_position; }
    void seek(qint64 position);
    // The file's length: the furthest point written.
    qint64 size() const { return m_size; }

    // Flushes the contents to disk and gives the file the name `path` in the same folder, unless that name is
    // taken: then it returns false and stays unplaced, so that the caller can try another name. The file is
    // closed once placed.
    bool placeNew(const QString& path);

    QString temporaryPath() const { return m_temporaryPath; }

private:
    void syncOnce();

    WriteFunction m_write;
    SafeWrite::NoReplaceCalls m_calls;
    QString m_temporaryPath;
    int m_fd = -1;
    qint64 m_position = 0;
    qint64 m_size = 0;
    bool m_synced = false;
    bool m_placed = false;
};

} // namespace kv
