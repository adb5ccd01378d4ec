// SPDX-License-Identifier: MIT
#include "workflows/ImageCompressViewModel.h"

#include "engine/compression/ImageCompressionService.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "workflows/Jobs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kv {

using log::Marker;

namespace {

// A stored quality outside (0, 100], or not a number at all, reads as the default.
double validQuality(std::optional<double> stored) {
    if (!stored || !std::isfinite(*stored) || *stored <= 0 || *stored > 100)
        return ImageCompressViewModel::defaultQuality;
    return *stored;
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

ImageCompressViewModel::ImageCompressViewModel(Preferences& preferences, QObject* parent)
    : ImageCompressViewModel(preferences, std::make_shared<const ImageCompressionService>(), parent) {}

ImageCompressViewModel::ImageCompressViewModel(Preferences& preferences,
                                               std::shared_ptr<const CompressionService> service, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_service(std::move(service)),
      m_list(preferences, QString::fromLatin1(filesListKey)),
      m_outputFolderSetting(preferences, QString::fromLatin1(outputFolderKey)),
      m_filter{{QStringLiteral("public.jpeg"), QStringLiteral("public.png"), QStringLiteral("public.heic"),
                QStringLiteral("public.heif"), QStringLiteral("org.webmproject.webp"), QStringLiteral("public.webp")},
               {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                QStringLiteral("heic"), QStringLiteral("heif")}} {
    connect(&m_list, &FileListStore::changed, this, &ImageCompressViewModel::filesChanged);
    loadSettings();
    restoreFiles();
}

void ImageCompressViewModel::loadSettings() {
    setCompressionQuality(validQuality(m_preferences.doubleValue(QString::fromLatin1(compressionQualityKey))));
    if (m_preferences.contains(QString::fromLatin1(replaceOriginalKey)))
        setReplaceOriginal(m_preferences.boolValue(QString::fromLatin1(replaceOriginalKey)).value_or(false));
    m_outputFolder = m_outputFolderSetting.resolve();
    Q_EMIT outputFolderChanged();
}

void ImageCompressViewModel::setCompressionQuality(double quality) {
    m_quality = quality;
    m_preferences.setDouble(QString::fromLatin1(compressionQualityKey), quality);
    Q_EMIT compressionQualityChanged();
}

void ImageCompressViewModel::setReplaceOriginal(bool replace) {
    m_replaceOriginal = replace;
    m_preferences.setBool(QString::fromLatin1(replaceOriginalKey), replace);
    Q_EMIT replaceOriginalChanged();
}

void ImageCompressViewModel::setOutputFolder(const std::optional<QString>& folder) {
    m_outputFolder = folder ? std::optional<QString>(QDir::cleanPath(QFileInfo(*folder).absoluteFilePath()))
                            : std::nullopt;
    m_outputFolderSetting.store(m_outputFolder);
    Q_EMIT outputFolderChanged();
}

void ImageCompressViewModel::clearFiles() {
    m_list.replaceAll({});
    m_list.save();
}

bool ImageCompressViewModel::isImageFile(const QString& path) const { return m_filter.accepts(path); }

void ImageCompressViewModel::addFiles(const QStringList& paths) {
    log::debug(Marker::Step, "addFiles", QStringLiteral("received %1 URL(s)").arg(paths.size()));
    QList<FileItem> added;
    for (const QString& given : paths) {
        const QFileInfo info(given);
        const QString path = info.absoluteFilePath();
        log::debug(Marker::Step, "addFiles", QStringLiteral("processing URL: ") + path);
        if (!isImageFile(path)) {
            log::debug(Marker::Skipped, "addFiles", QStringLiteral("skipped (not image): ") + info.fileName());
            continue;
        }
        if (!info.exists()) {
            log::debug(Marker::Failure, "addFiles", QStringLiteral("cannot read attributes for: ") + path);
            continue;
        }
        const std::int64_t size = info.size();
        log::debug(Marker::Success, "addFiles",
                   QStringLiteral("file size: %1 bytes for %2").arg(size).arg(info.fileName()));
        FileItem item = FileItem::forFile(path, size);
        m_list.append(item);
        log::debug(Marker::Success, "addFiles", QStringLiteral("appended FileItem for: ") + item.name);
        added.append(item);
    }
    m_list.save();
    // The list is stored with the new entries pending before any job marks them.
    for (const FileItem& item : std::as_const(added))
        compressFile(item);
}

void ImageCompressViewModel::restoreFiles() {
    const QList<FileItem> pending = m_list.restore();
    for (const FileItem& item : pending)
        compressFile(item);
}

void ImageCompressViewModel::removeNonExistentFiles() { m_list.removeNonExistent(); }

void ImageCompressViewModel::compressFile(const FileItem& item) {
    if (m_list.indexOf(item.id) < 0) {
        log::debug(Marker::Failure, "compressFile", QStringLiteral("could not find index for file: ") + item.name);
        return;
    }
    log::debug(Marker::Step, "compressFile", QStringLiteral("start for: ") + item.name);
    log::debug(Marker::Step, "compressFile", QStringLiteral("sourceURL: ") + QFileInfo(item.path).absoluteFilePath());
    log::debug(Marker::Step, "compressFile", QStringLiteral("stored path: ") + item.path);
    m_list.update(item.id, [](FileItem& entry) { entry.status = ProcessingStatus::processing(); });
    m_list.save();

    CompressionSettings settings;
    settings.quality = m_quality;
    settings.replaceOriginal = m_replaceOriginal;
    settings.outputFolder = m_outputFolder;

    runJob(
        this, [service = m_service, path = item.path, settings] { return service->compress(path, settings); },
        [this, id = item.id, name = item.name](const JobOutcome<ProcessingResult>& outcome) {
            if (outcome.result) {
                const ProcessingResult& result = *outcome.result;
                log::debug(Marker::Success, "compressFile",
                           QStringLiteral("compression service returned, success=%1 for: %2")
                               .arg(yesNo(result.success), name));
                if (result.success) {
                    if (m_list.update(id, [&](FileItem& entry) {
                            entry.status = ProcessingStatus::completed();
                            entry.outputSize = result.outputSize.value_or(0);
                            entry.outputPath = result.outputPath;
                        }))
                        log::debug(Marker::Success, "compressFile",
                                   QStringLiteral("updated FileItem as completed for: ") + name);
                } else {
                    const QString message = result.error.value_or(L("error_unknown"));
                    if (m_list.update(id, [&](FileItem& entry) { entry.status = ProcessingStatus::failed(message); }))
                        log::debug(Marker::Failure, "compressFile",
                                   QStringLiteral("compression failed for: %1, error: %2").arg(name, message));
                }
            } else {
                m_list.update(id, [&](FileItem& entry) {
                    entry.status = ProcessingStatus::failed(outcome.errorMessage);
                });
                log::debug(Marker::Failure, "compressFile", QStringLiteral("threw error for: ") + name);
                log::debug(Marker::Failure, "compressFile", QStringLiteral("error: ") + outcome.errorMessage);
                log::debug(Marker::Failure, "compressFile", QStringLiteral("error type: ") + outcome.errorType);
            }
            m_list.save();
            Q_EMIT jobFinished(id);
        });
}

QString ImageCompressViewModel::savingsText(std::int64_t inputSize, std::int64_t outputSize) {
    if (inputSize < 1 || outputSize < 1)
        return QStringLiteral("0%");
    const double percent = (1.0 - double(outputSize) / double(inputSize)) * 100.0;
    const auto whole = static_cast<std::int64_t>(std::clamp(std::trunc(percent), 0.0, 100.0));
    return QStringLiteral("-%1%").arg(whole);
}

} // namespace kv
