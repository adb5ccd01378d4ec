// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace kv {

// The file types an image tool takes in, by the content type of the file (contentTypeOfFile): a name whose
// extension names a known kind is judged by that name (a camera's photo.dng is a raw photo, refused, though its
// content is a TIFF); its content decides only where the name says nothing (no extension, or one not known).
// Only when nothing can be told (no file at the path) does the lower-cased extension alone decide.
struct ImageFileFilter {
    QSet<QString> typeIdentifiers;
    QStringList extensions;
    bool printDecisions = true;

    // Prints the "isImageFile" line of its decision when `printDecisions`.
    bool accepts(const QString& path) const;
};

} // namespace kv
