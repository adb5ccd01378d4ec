// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kv {

// A private folder for one job's intermediate files ("kestrovane-<purpose>-XXXXXX" in the system's temporary
// folder), removed with everything in it when the job leaves its scope, on every exit path. Throws
// PlatformError when the folder cannot be made.
class JobTemporaryFolder {
public:
    explicit JobTemporaryFolder(const QString& purpose);

    JobTemporaryFolder(const JobTemporaryFolder&) = delete;
    JobTemporaryFolder& operator=(const JobTemporaryFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace kv
