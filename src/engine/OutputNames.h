// SPDX-License-Identifier: MIT
#pragma once

#include "platform/SafeWrite.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace kv {

// Outputs never replace a file the user did not ask to replace. A planned output name is taken when nothing
// is there, or when what is there is `previous`, the same entry's earlier output (a re-run updates it in
// place); otherwise the first free numbered name: "sunset.webp", "sunset 2.webp", "sunset 3.webp", ...
// Placing is exclusive (a no-replace rename, or a rename over a reservation of the name where a drive has
// neither that nor hard links), so jobs running at once never take the same name.

// The n-th candidate for `path` (n = 1 is the path itself): " n" before the last extension.
QString numberedPath(const QString& path, int n);

// Puts the finished file (or bytes) in place as described; returns the path written. Throws PlatformError.
QString placeOutputFile(const SafeWrite& writer, const QString& finishedFile, const QString& planned,
                        const std::optional<QString>& previous);
QString placeOutputBytes(const SafeWrite& writer, const QByteArray& bytes, const QString& planned,
                         const std::optional<QString>& previous);

// Claims a folder for a set of outputs: the first of candidate(1), candidate(2), ... that this call creates,
// or that already holds `previous` or is it (the same entry's earlier output, or the folder its earlier job
// claimed). `beforeCreating` is told each folder just before this call tries to create it. Throws PlatformError.
QString claimOutputFolder(const std::function<QString(int)>& candidate, const std::optional<QString>& previous,
                          const std::function<void(const QString&)>& beforeCreating = {});

} // namespace kv
