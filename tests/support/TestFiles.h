// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <sys/types.h>

namespace kv::test {

// The whole content of a file, and a file made (or emptied) with `bytes`; a path is taken by its bytes
// (platform/PathBytes.h), so names that are not UTF-8 are reached too. Both throw when they cannot.
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Writes a small shell script and makes it executable.
void writeScript(const QString& path, const QByteArray& body);
// Names of the entries of a folder, hidden ones included, sorted; names that are not UTF-8 carry their bytes
// (platform/PathBytes.h).
QStringList folderEntries(const QString& folder);
// Writes `bytes`, as long as the file, over its start where it is (the same inode), then puts its access and
// modification times back, as tools that edit in place and keep the times do. It first waits for the clock the
// kernel stamps files with to move past the file's change time, so that the change shows in that time. Throws
// when it cannot.
void rewriteKeepingTimes(const QString& path, const QByteArray& bytes);
// A write(2) stand-in that fills the disk (ENOSPC) after `budget` bytes.
std::function<ssize_t(int fd, const void* data, size_t size)> diskFullAfter(size_t budget);

// A temporary folder that also goes when it holds names that are not UTF-8: QTemporaryDir's own clean-up
// decodes each name and cannot reach those, so it would leave the folder behind in the system's temp folder.
class RawNamesTemporaryDir : public QTemporaryDir {
public:
    ~RawNamesTemporaryDir();
};

} // namespace kv::test
