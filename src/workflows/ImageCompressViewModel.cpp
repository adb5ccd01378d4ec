// SPDX-License-Identifier: MIT
#include "workflows/ImageCompressViewModel.h"

#include "engine/compression/ImageCompressionService.h"
#include "platform/Preferences.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kv {

// Delegates with a new engine ImageCompressionService. Each job's lambda captures its own copy of
// this shared pointer, so the service stays alive while that job runs.
ImageCompressViewModel::ImageCompressViewModel(Preferences& preferences, QObject* parent)
    : ImageCompressViewModel(preferences, std::make_shared<const ImageCompressionService>(), parent) {}

// The profile gives the base model this tool's stored-list and output-folder keys, and the type
// identifiers and file extensions it accepts. WebP appears under two identifiers.
ImageCompressViewModel::ImageCompressViewModel(Preferences& preferences,
                                               std::shared_ptr<const CompressionService> service, QObject* parent)
    : ImageWorkflowModel(
        preferences,
        Profile{QString::fromLatin1(filesListKey),
                QString::fromLatin1(outputFolderKey),
                {{QStringLiteral("public.jpeg"), QStringLiteral("public.png"), QStringLiteral("public.heic"),
                  QStringLiteral("public.heif"), QStringLiteral("org.webmproject.webp"), QStringLiteral("public.webp")},
                 {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                  QStringLiteral("heic"), QStringLiteral("heif")}},
                true,
                "compressFile",
                QStringLiteral("compression")},
        parent),
      m_service(std::move(service)) {
    // Settings are loaded before files are restored. restoreFiles starts the restored jobs, and
    // each job reads the quality, the replace flag and the output folder when it starts.
    loadSettings();
    restoreFiles();
}

void ImageCompressViewModel::loadSettings() {
    // Goes through the setter, so the quality read is written back to preferences and
    // compressionQualityChanged fires. When no quality is stored, that value is 80.
    setCompressionQuality(storedQuality(QString::fromLatin1(compressionQualityKey)).value_or(defaultQuality));
    // The replace flag is set only when its key exists. A stored value that does not read as a
    // bool sets it to false.
    if (preferences().contains(QString::fromLatin1(replaceOriginalKey)))
        setReplaceOriginal(preferences().boolValue(QString::fromLatin1(replaceOriginalKey)).value_or(false));
    loadOutputFolder();
}

void ImageCompressViewModel::setCompressionQuality(double quality) {
    m_quality = quality;
    preferences().setDouble(QString::fromLatin1(compressionQualityKey), quality);
    Q_EMIT compressionQualityChanged();
}

void ImageCompressViewModel::setReplaceOriginal(bool replace) {
    m_replaceOriginal = replace;
    preferences().setBool(QString::fromLatin1(replaceOriginalKey), replace);
    Q_EMIT replaceOriginalChanged();
}

void ImageCompressViewModel::restoreFiles() {
    const FileListStore::Restored restored = m_list.restore();
    // Stored as restored before the jobs start, so that each can note a file it replaces next to it, and so
    // that what the notes of the last run showed done (or failed for crashing the process) is stored so.
    if (!restored.pending.isEmpty() || restored.foundDone > 0 || restored.failedForCrashes > 0)
        m_list.save();
    startRestoredJobs(restored);
}

void ImageCompressViewModel::compressFile(const FileItem& item) {
    CompressionSettings settings;
    settings.quality = m_quality;
    settings.replaceOriginal = m_replaceOriginal;
    settings.outputFolder = outputFolder();
    settings.previousOutput = item.outputPath; // a re-run updates its own output, never another file
    // A job names a file it replaces only when replacing is on. That file is the entry's own path,
    // which the replaced note and placingNote then both carry.
    const std::optional<QString> replaces =
        settings.replaceOriginal ? std::optional<QString>(item.path) : std::nullopt;
    settings.beforePlacing = placingNote(item, replaces);
    // The work captures the service pointer, the path and the settings by value. A change of
    // settings after this call does not reach a job already handed off.
    runEntryJob(item, replaces,
                {QStringLiteral("start for: ") + item.name,
                 QStringLiteral("sourceURL: ") + QFileInfo(item.path).absoluteFilePath(),
                 QStringLiteral("stored path: ") + item.path},
                [service = m_service, path = item.path, settings] { return service->compress(path, settings); });
}

QString ImageCompressViewModel::savingsText(std::int64_t inputSize, std::int64_t outputSize) {
    // A result that is not smaller keeps the input's bytes: no saving, and no "-0%" suggesting one.
    if (inputSize < 1 || outputSize < 1 || outputSize >= inputSize)
        return QStringLiteral("0%");
    // Truncated, never rounded up. For example, 1000 bytes made 333 gives 66.7, which is shown as
    // "-66%".
    const double percent = (1.0 - double(outputSize) / double(inputSize)) * 100.0;
    const auto whole = static_cast<std::int64_t>(std::clamp(std::trunc(percent), 0.0, 100.0));
    return QStringLiteral("-%1%").arg(whole);
}

} // namespace kv
