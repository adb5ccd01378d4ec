// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace kv {

// The file types an image tool takes in. A file's content type decides when one is known (a TIFF, a GIF or a
// folder is refused whatever its name); only when nothing can be told (no file at the path) does the
// lower-cased extension decide.
struct ImageFileFilter {
    QSet<QString> typeIdentifiers;
    QStringList extensions;
    bool printDecisions = true;

    // Prints the "isImageFile" line of its decision when `printDecisions`.
    bool accepts(const QString& path) const;
};

} // namespace kv
