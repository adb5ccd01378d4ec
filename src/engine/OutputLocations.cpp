// SPDX-License-Identifier: MIT
#include "engine/OutputLocations.h"

#include "platform/ContentTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv {

// QStandardPaths gives an empty string when it cannot find the folder, and QDir("") would then
// yield a bare relative "Kestrovane" resolved against the working directory. So the empty case is
// turned into nullopt for the caller to handle.
std::optional<QString> defaultOutputFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return std::nullopt;
    return QDir(documents).filePath(QStringLiteral("Kestrovane"));
}

// The extension comes without its dot, as QFileInfo::suffix gives it. For example,
// "archive.tar.gz" arrives as "gz" and maps to "archivebox.fill".
QString fileIconNameForExtension(const QString& extension) {
    static const struct {
        QStringList extensions;
        const char* symbol;
    } table[] = {
        {{"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "tiff", "tif", "bmp", "svg", "ico", "raw", "cr2", "nef",
          "orf", "sr2"},
         "photo.fill"},
        {{"mp4", "mov", "avi", "mkv", "wmv", "flv", "webm", "m4v", "3gp", "mpg", "mpeg"}, "video.fill"},
        {{"mp3", "wav", "aac", "flac", "m4a", "ogg", "wma", "aiff", "au"}, "music.note"},
        {{"zip", "rar", "7z", "tar", "gz", "bz2", "xz", "dmg", "iso"}, "archivebox.fill"},
        {{"pdf"}, "doc.fill"},
        {{"txt", "rtf", "md", "markdown", "log"}, "doc.text.fill"},
    };
    // Lowercased once so that "JPG" and "jpg" both match the lowercase table.
    const QString lower = extension.toLower();
    // The rows are scanned in order and the first row listing the extension decides.
    for (const auto& row : table) {
        if (row.extensions.contains(lower))
            return QString::fromLatin1(row.symbol);
    }
    // Reached for any extension in no row, for example "docx" or an empty suffix.
    return QStringLiteral("doc.fill");
}

QString fileIconName(const QString& filePath) {
    // The content group is tried first. Only when it yields nothing does the name's suffix decide,
    // for example "notes.TXT" becomes "TXT", then "txt", then "doc.text.fill".
    const std::optional<ContentGroup> group = contentGroupOfFile(filePath);
    if (!group)
        return fileIconNameForExtension(QFileInfo(filePath).suffix());
    switch (*group) {
    case ContentGroup::Image: return QStringLiteral("photo.fill");
    case ContentGroup::Movie: return QStringLiteral("video.fill");
    case ContentGroup::Audio: return QStringLiteral("music.note");
    case ContentGroup::Archive: return QStringLiteral("archivebox.fill");
    case ContentGroup::Pdf: return QStringLiteral("doc.fill");
    case ContentGroup::Text: return QStringLiteral("doc.text.fill");
    case ContentGroup::Other: return QStringLiteral("doc.fill");
    }
    // Reached only if `group` holds a value that none of the cases above name.
    return QStringLiteral("doc.fill");
}

} // namespace kv
