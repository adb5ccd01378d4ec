// SPDX-License-Identifier: MIT
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kv {

Resources Resources::forApplication() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    // The roots come from the executable's folder: an executable in /opt/app/bin gives
    // /opt/app/bin/Resources, then the cleaned /opt/app/share/kestrovane.
    return Resources({QDir(exeDir).filePath(QStringLiteral("Resources")),
                      QDir::cleanPath(exeDir + QStringLiteral("/../share/kestrovane"))});
}

Resources::Resources(QStringList roots) : m_roots(std::move(roots)) {}

QString Resources::toolPath(const QString& name) const {
    for (const QString& root : m_roots) {
        // Each root tries its Tools subfolder before the root itself, and the first match in any
        // root wins.
        for (const QString& candidate : {root + QStringLiteral("/Tools/") + name, root + QLatin1Char('/') + name}) {
            const QFileInfo info(candidate);
            // A folder with the tool's name is passed over; only a file counts.
            if (info.exists() && info.isFile())
                return info.absoluteFilePath();
        }
    }
    return {};
}

QString Resources::filePath(const QString& relativePath) const {
    for (const QString& root : m_roots) {
        const QFileInfo info(QDir(root).filePath(relativePath));
        // Unlike toolPath, anything that exists counts, a folder as well.
        if (info.exists())
            return info.absoluteFilePath();
    }
    return {};
}

} // namespace kv
