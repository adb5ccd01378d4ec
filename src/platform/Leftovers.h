// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace kv::leftovers {

// What a killed or interrupted run leaves behind: the hidden temporary files SafeWrite writes beside their
// destination (".<name>.kv-XXXXXX") and the job folders in the temporary folder ("kestrovane-<purpose>-XXXXXX").
// A writer holds a lock on each while it works, so a file or folder nobody locks, untouched for `quiet`, belongs
// to a process that is gone. Only names of these two patterns are ever removed.

inline constexpr std::chrono::seconds defaultQuiet{60};

// Whether a file name is one SafeWrite gives its temporary files.
bool isTemporaryFileName(const QString& fileName);
// Whether a folder name is one JobTemporaryFolder gives.
bool isJobFolderName(const QString& folderName);

// Removes the stale temporary files directly inside `folder`; returns their paths.
QStringList removeStaleTemporaryFiles(const QString& folder, std::chrono::seconds quiet = defaultQuiet);
// Removes this user's stale job folders directly inside `temporaryRoot`, with their contents; returns their paths.
QStringList removeStaleJobFolders(const QString& temporaryRoot, std::chrono::seconds quiet = defaultQuiet);

} // namespace kv::leftovers
