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

// What the sweep needs from the settings, read on the main thread: the folders named outright and each tool's
// stored list, still encoded (decoding a long list is left to the sweep's thread).
struct StoredPlaces {
    struct ToolPlaces {
        std::optional<QString> chosenFolder;
        std::optional<QByteArray> storedList;
    };
    std::optional<QString> fallbackFolder;
    QList<ToolPlaces> tools;
};

StoredPlaces readStoredPlaces(Preferences& preferences) {
    StoredPlaces places;
    places.fallbackFolder = defaultOutputFolder();
    for (const Tool& tool : tools())
        places.tools.append({OutputFolderSetting(preferences, tool.outputFolderKey).resolve(),
                             preferences.bytesValue(tool.filesListKey)});
    return places;
}

QStringList foldersOf(const StoredPlaces& places) {
    QSet<QString> seen;
    QStringList folders;
    const auto add = [&](const QString& folder) {
        if (!folder.isEmpty() && !seen.contains(folder)) {
            seen.insert(folder);
            folders.append(folder);
        }
    };
    if (places.fallbackFolder)
        add(QDir::cleanPath(*places.fallbackFolder));
    for (const StoredPlaces::ToolPlaces& tool : places.tools) {
        if (tool.chosenFolder)
            add(QDir::cleanPath(*tool.chosenFolder));
        const std::optional<QList<FileItem>> items = tool.storedList ? decodeFileList(*tool.storedList) : std::nullopt;
        for (const FileItem& item : items.value_or(QList<FileItem>())) {
            add(folderOf(item.path));
            if (item.outputPath)
                add(folderOf(*item.outputPath));
        }
    }
    return folders;
}

} // namespace

QStringList foldersToSweep(Preferences& preferences) { return foldersOf(readStoredPlaces(preferences)); }

QStringList sweep(const QStringList& folders, const QString& temporaryRoot) {
    QStringList removed = leftovers::removeStaleJobFolders(temporaryRoot);
    for (const QString& folder : folders)
        removed += leftovers::removeStaleTemporaryFiles(folder);
    for (const QString& path : std::as_const(removed))
        log::line(QStringLiteral("Removed a leftover temporary: ") + path);
    return removed;
}

QFuture<QStringList> start(Preferences& preferences) {
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [places = readStoredPlaces(preferences), temporaryRoot = QDir::tempPath()] {
                                 return sweep(foldersOf(places), temporaryRoot);
                             });
}

} // namespace kv::leftoversweep
