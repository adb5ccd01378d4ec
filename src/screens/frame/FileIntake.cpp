// SPDX-License-Identifier: MIT
#include "screens/frame/FileIntake.h"

#include "platform/ContentTypes.h"
#include "platform/PathBytes.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QSet>

namespace kv::intake {
namespace {

// Relative paths resolve against the current directory, and cleaning removes "." and ".." steps,
// so "/a/./b/../c.png" and "/a/c.png" compare equal.
QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// True for anything that exists and is not a directory.
bool isFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// The path of a local file URL from its percent-encoded bytes, so that a name that is not UTF-8 stays the
// file's name (QUrl's own decoding would turn those bytes into U+FFFD).
QString localPath(const QUrl& url) {
    // A URL naming another host is left to Qt's conversion; no host or "localhost" is read byte by
    // byte.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return url.toLocalFile(); // a share on another host: Qt's form
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing; percent-decoding then
    // yields the raw bytes of the name.
    return pathFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

QStringList localPaths(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        // Web and other non-file URLs are skipped; a local URL that yields an empty path is
        // dropped below.
        if (!url.isLocalFile())
            continue;
        const QString path = localPath(url);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

QStringList onlyFilesAndFolders(const QStringList& paths) {
    QStringList kept;
    for (const QString& path : paths) {
        // Looks at attributes only: the main thread never opens what it is handed.
        if (userfiles::isRegularFile(path) || contentTypeOfFile(path) == QStringLiteral("public.folder"))
            kept.append(path);
    }
    return kept;
}

QStringList filterSupported(const QStringList& paths, const QStringList& contentTypes) {
    // Content types are compared as a set, so duplicates in the list are harmless.
    const QSet<QString> wanted(contentTypes.begin(), contentTypes.end());
    QStringList kept;
    for (const QString& path : onlyFilesAndFolders(paths)) {
        const std::optional<QString> type = contentTypeOfFile(path);
        // A path whose type cannot be read is dropped without a message.
        if (!type)
            continue;
        // An empty list keeps every file but no folders; otherwise a folder is kept only when
        // "public.folder" is among the wanted types.
        if (wanted.isEmpty() ? *type != QLatin1String("public.folder") : wanted.contains(*type))
            kept.append(path);
    }
    return kept;
}

QStringList removeOutputPaths(const QStringList& paths, const QList<FileItem>& files) {
    QSet<QString> outputs;
    for (const FileItem& item : files) {
        // Only entries that have an output path contribute.
        if (item.outputPath)
            outputs.insert(cleanAbsolute(*item.outputPath));
    }
    QStringList kept;
    for (const QString& path : paths) {
        if (!outputs.contains(cleanAbsolute(path)))
            kept.append(path);
    }
    return kept;
}

QStringList namePatterns(const QString& contentType) {
    // Built once, on the first call; value() gives an empty list for any type not in the table.
    static const QHash<QString, QStringList> patterns{
        {types::png, {QStringLiteral("*.png")}},
        {types::jpeg, {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.jpe"), QStringLiteral("*.jfif")}},
        {types::heic, {QStringLiteral("*.heic"), QStringLiteral("*.heics")}},
        {types::heif, {QStringLiteral("*.heif"), QStringLiteral("*.hif")}},
        {types::webp, {QStringLiteral("*.webp")}},
        {types::tiff, {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}},
        {types::bmp, {QStringLiteral("*.bmp"), QStringLiteral("*.dib")}},
        {types::ico, {QStringLiteral("*.ico")}},
        {types::svg, {QStringLiteral("*.svg"), QStringLiteral("*.svgz")}},
        {types::gif, {QStringLiteral("*.gif")}},
    };
    return patterns.value(contentType);
}

QStringList nameFilters(const QStringList& contentTypes, const QString& allLabel) {
    QStringList all;
    QStringList perType;
    for (const QString& type : contentTypes) {
        // Types with no patterns appear in neither the combined line nor a line of their own.
        const QStringList patterns = namePatterns(type);
        if (patterns.isEmpty())
            continue;
        // Upper-case variants too: file dialogs on case-sensitive file systems match names exactly.
        QStringList both = patterns;
        for (const QString& pattern : patterns)
            both.append(pattern.toUpper());
        all.append(both);
        // The label comes from the first pattern: "*.jpg" becomes "JPG", giving "JPG (*.jpg *.jpeg
        // *.jpe *.jfif *.JPG ...)".
        perType.append(QStringLiteral("%1 (%2)").arg(patterns.first().mid(2).toUpper(), both.join(QLatin1Char(' '))));
    }
    if (all.isEmpty())
        return {};
    // The combined line comes first, so a dialog that picks the first filter by default shows
    // every supported type.
    return QStringList{QStringLiteral("%1 (%2)").arg(allLabel, all.join(QLatin1Char(' ')))} + perType;
}

QList<QUrl> clipboardUrls(const QMimeData* data) {
    if (!data)
        return {};
    // A standard URL list wins; the GNOME form is read only when there is none.
    if (data->hasUrls())
        return data->urls();
    const QString gnome = QString::fromUtf8(data->data(QString::fromLatin1(gnomeCopiedFilesType)));
    QList<QUrl> urls;
    const QStringList lines = gnome.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starts at 1 to skip the verb line; trimming removes stray carriage returns, and invalid
    // lines are skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QUrl url(lines[i].trimmed());
        if (url.isValid())
            urls.append(url);
    }
    return urls;
}

QMimeData* fileCopyData(const QString& path) {
    auto* data = new QMimeData;
    const QUrl url = QUrl::fromLocalFile(path);
    data->setUrls({url});
    // The body is the verb line, then the fully encoded URL.
    data->setData(QString::fromLatin1(gnomeCopiedFilesType),
                  QByteArrayLiteral("copy\n") + url.toEncoded(QUrl::FullyEncoded));
    // Plain text lets the path be pasted into a text field.
    data->setText(path);
    return data;
}

QMimeData* fileDragData(const QString& path) {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(path);
    return data;
}

std::optional<QString> copySource(const FileItem& item) {
    // The output is preferred when it exists on disk; the input is used only when there is no such
    // output.
    if (const std::optional<QString> output = item.currentOutput(); output && isFile(*output))
        return *output;
    if (isFile(item.path))
        return item.path;
    return std::nullopt;
}

std::optional<QString> dragSource(const FileItem& item) {
    // Only an output that exists on disk can be dragged out.
    if (const std::optional<QString> output = item.currentOutput(); output && isFile(*output))
        return *output;
    return std::nullopt;
}

} // namespace kv::intake
