// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv {

// A private folder for one job's intermediate files ("kestrovane-<purpose>-XXXXXX" in the system's temporary
// folder), removed with everything in it when the job leaves its scope, on every exit path. It is noted in the
// process's ledger (TemporaryLedger.h), so quitting, or a later start after a kill, removes it too. Throws
// PlatformError when the folder cannot be made; a full temporary folder says so.
class JobTemporaryFolder {
public:
    explicit JobTemporaryFolder(const QString& purpose);
    ~JobTemporaryFolder();

    JobTemporaryFolder(const JobTemporaryFolder&) = delete;
    JobTemporaryFolder& operator=(const JobTemporaryFolder&) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

    // The name prefix of every job folder.
    static QString namePrefix() { return QStringLiteral("kestrovane-"); }

private:
    QString m_path;
};

} // namespace kv
