// SPDX-License-Identifier: MIT
#include "platform/ContentTypes.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace kv {
namespace {

bool inherits(const QMimeType& type, const QStringList& names) {
    for (const QString& name : names) {
        if (type.inherits(name))
            return true;
    }
    return false;
}

bool hasAncestorWithPrefix(const QMimeType& type, const QString& prefix) {
    if (type.name().startsWith(prefix))
        return true;
    for (const QString& ancestor : type.allAncestors()) {
        if (ancestor.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

std::optional<ContentGroup> contentGroupOfFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    static const QMimeDatabase database; // QMimeDatabase is thread-safe
    const QMimeType type = database.mimeTypeForFile(info);
    if (!type.isValid())
        return std::nullopt;
    if (hasAncestorWithPrefix(type, QStringLiteral("image/")))
        return ContentGroup::Image;
    if (hasAncestorWithPrefix(type, QStringLiteral("video/")))
        return ContentGroup::Movie;
    if (hasAncestorWithPrefix(type, QStringLiteral("audio/")))
        return ContentGroup::Audio;
    if (inherits(type, {QStringLiteral("application/zip"), QStringLiteral("application/x-tar"),
                        QStringLiteral("application/gzip"), QStringLiteral("application/x-7z-compressed"),
                        QStringLiteral("application/vnd.rar"), QStringLiteral("application/x-rar"),
                        QStringLiteral("application/x-bzip2"), QStringLiteral("application/x-xz"),
                        QStringLiteral("application/x-cd-image"), QStringLiteral("application/x-apple-diskimage"),
                        QStringLiteral("application/x-compressed-tar")}))
        return ContentGroup::Archive;
    if (type.name() == QLatin1String("application/pdf"))
        return ContentGroup::Pdf;
    if (hasAncestorWithPrefix(type, QStringLiteral("text/")))
        return ContentGroup::Text;
    return ContentGroup::Other;
}

} // namespace kv
