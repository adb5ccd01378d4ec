// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

// Why a file could not be written, as one sentence for people. A file in the system's temporary folder is one
// of our own intermediates: the folder is named with the system's text ("The temporary folder /tmp cannot be
// written: No space left on device."), never the intermediate itself. Any other file is named by its name.
QString whyNotWritten(const QString& path, int error);

// A job's intermediate file written a piece at a time: created, or emptied when it is there. Every failure, the
// closing's included (where a write the system put off fails), throws PlatformError whose message is
// whyNotWritten(): a file that did not close whole is never taken for finished.
class IntermediateFile {
public:
    explicit IntermediateFile(const QString& path);
    ~IntermediateFile(); // closes the file unless close() did
    IntermediateFile(const IntermediateFile&) = delete;
    IntermediateFile& operator=(const IntermediateFile&) = delete;

    void write(const char* data, qint64 length);
    void close();

private:
    QString m_path;
    int m_fd = -1;
};

// Writes a job's intermediate file whole, as above.
void writeIntermediateFile(const QString& path, const QByteArray& bytes);

} // namespace kv
