// SPDX-License-Identifier: MIT
#include "screens/images/resize/ExportRoot.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace kv {
namespace {

// Folder-name endings that mark a set folder. Any one match counts, so order does not matter;
// "-AppIcon.appiconset" is also covered by ".appiconset".
constexpr std::array<const char*, 7> setSuffixes{"-AppIcon.appiconset", ".appiconset", "-app-icon", "-drawable",
                                                  ".imageset",           "-responsive", "-custom"};

bool isSetFolderName(const QString& name) {
    for (const char* suffix : setSuffixes) {
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

QString parentOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

QString resizeExportRoot(const QString& path) {
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo self(cleaned);
    if (self.isDir() && (cleaned.endsWith(QLatin1String("-AppIcon.appiconset")) ||
                         cleaned.endsWith(QLatin1String(".appiconset"))))
        return cleaned;
    const QString parent = parentOf(cleaned);
    if (isSetFolderName(QFileInfo(parent).fileName()))
        return parent;
    const QString grandparent = parentOf(parent);
    // At the filesystem root the parent's parent is the parent itself; this check stops the
    // grandparent step there.
    if (grandparent != parent && isSetFolderName(QFileInfo(grandparent).fileName()))
        return grandparent;
    return parent;
}

} // namespace kv
