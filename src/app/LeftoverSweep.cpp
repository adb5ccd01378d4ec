// SPDX-License-Identifier: MIT
#include "app/LeftoverSweep.h"

#include "dummy/DummyFileViewModel.h"
#include "engine/OutputLocations.h"
#include "platform/Leftovers.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "workflows/FileItem.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/OutputFolderSetting.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace kv::leftoversweep {
namespace {

struct Tool {
    QString filesListKey;
    QString outputFolderKey;
};

// The tools that write files, read when the sweep runs (not at start-up of the program, where another file's
// key texts may not exist yet).
QList<Tool> tools() {
    return {
        {QString::fromLatin1(ImageCompressViewModel::filesListKey),
         QString::fromLatin1(ImageCompressViewModel::outputFolderKey)},
        {QString::fromLatin1(ImageConverterViewModel::filesListKey),
         QString::fromLatin1(ImageConverterViewModel::outputFolderKey)},
        {QString::fromLatin1(ImageResizeViewModel::filesListKey),
         QString::fromLatin1(ImageResizeViewModel::outputFolderKey)},
        // Generated files grow under a hidden name in their output folder.
        {DummyFileViewModel::filesListKey, DummyFileViewModel::outputFolderKey},
    };
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

} // namespace

QStringList foldersToSweep(Preferences& preferences) {
    QSet<QString> seen;
    QStringList folders;
    const auto add = [&](const QString& folder) {
        if (!folder.isEmpty() && !seen.contains(folder)) {
            seen.insert(folder);
            folders.append(folder);
        }
    };
    if (const std::optional<QString> fallback = defaultOutputFolder())
        add(QDir::cleanPath(*fallback));
    for (const Tool& tool : tools()) {
        if (const std::optional<QString> chosen = OutputFolderSetting(preferences, tool.outputFolderKey).resolve())
            add(QDir::cleanPath(*chosen));
        const std::optional<QByteArray> stored = preferences.bytesValue(tool.filesListKey);
        const std::optional<QList<FileItem>> items = stored ? decodeFileList(*stored) : std::nullopt;
        for (const FileItem& item : items.value_or(QList<FileItem>())) {
            add(folderOf(item.path));
            if (item.outputPath)
                add(folderOf(*item.outputPath));
        }
    }
    return folders;
}

QStringList sweep(const QStringList& folders, const QString& temporaryRoot) {
    QStringList removed = leftovers::removeStaleJobFolders(temporaryRoot);
    for (const QString& folder : folders)
        removed += leftovers::removeStaleTemporaryFiles(folder);
    for (const QString& path : std::as_const(removed))
        log::line(QStringLiteral("Removed a leftover temporary: ") + path);
    return removed;
}

QFuture<QStringList> start(Preferences& preferences) {
    return QtConcurrent::run(QThreadPool::globalInstance(), sweep, foldersToSweep(preferences), QDir::tempPath());
}

} // namespace kv::leftoversweep
