// SPDX-License-Identifier: MIT
#include "workflows/ImageConverterViewModel.h"

#include "platform/Log.h"
#include "platform/Preferences.h"

#include <QFileInfo>

namespace kv {

using log::Marker;

// Delegates with the conversion service that engineConversionService() supplies.
ImageConverterViewModel::ImageConverterViewModel(Preferences& preferences, QObject* parent)
    : ImageConverterViewModel(preferences, engineConversionService(), parent) {}

// The converter takes more input types than the compress tool: TIFF, BMP, SVG and ICO as well,
// each under every identifier listed.
ImageConverterViewModel::ImageConverterViewModel(Preferences& preferences,
                                                 std::shared_ptr<const ConversionJobService> service, QObject* parent)
    : ImageWorkflowModel(
        preferences,
        Profile{QString::fromLatin1(filesListKey),
                QString::fromLatin1(outputFolderKey),
                {{QStringLiteral("public.jpeg"), QStringLiteral("public.png"), QStringLiteral("public.heic"),
                  QStringLiteral("org.webmproject.webp"), QStringLiteral("public.webp"), QStringLiteral("public.tiff"),
                  QStringLiteral("com.microsoft.bmp"), QStringLiteral("public.bmp"), QStringLiteral("public.svg"),
                  QStringLiteral("public.svg-image"), QStringLiteral("com.adobe.svg"),
                  QStringLiteral("com.microsoft.ico"), QStringLiteral("public.ico")},
                 {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                  QStringLiteral("heic"), QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("bmp"),
                  QStringLiteral("svg"), QStringLiteral("ico")}},
                true,
                "convertFile",
                QStringLiteral("conversion")},
        parent),
      m_service(std::move(service)) {
    // Settings come first because restoreFiles reads the target format for pending entries and
    // starts jobs that read the current settings.
    loadSettings();
    restoreFiles();
}

void ImageConverterViewModel::loadSettings() {
    Preferences& store = preferences();
    // Each setting is applied only when it is stored and readable. A raw format string that
    // imageFormatFromRawValue does not know leaves the default target. Applied values go through
    // the setters, so they are written straight back.
    if (const std::optional<QString> raw = store.stringValue(QString::fromLatin1(targetFormatKey))) {
        if (const std::optional<ImageFormat> format = imageFormatFromRawValue(*raw))
            setTargetFormat(*format);
    }
    if (store.contains(QString::fromLatin1(preserveMetadataKey))) {
        if (const std::optional<bool> preserve = store.boolValue(QString::fromLatin1(preserveMetadataKey)))
            setPreserveMetadata(*preserve);
    }
    // Unlike the other settings, quality is always set, falling back to defaultQuality when
    // storedQuality gives nothing.
    setQuality(storedQuality(QString::fromLatin1(qualityKey)).value_or(defaultQuality));
    if (store.contains(QString::fromLatin1(replaceOriginalKey))) {
        if (const std::optional<bool> replace = store.boolValue(QString::fromLatin1(replaceOriginalKey)))
            setReplaceOriginal(*replace);
    }
    loadOutputFolder();
}

void ImageConverterViewModel::setTargetFormat(ImageFormat format) {
    m_targetFormat = format;
    preferences().setString(QString::fromLatin1(targetFormatKey), rawValue(format));
    Q_EMIT targetFormatChanged();
}

void ImageConverterViewModel::setPreserveMetadata(bool preserve) {
    m_preserveMetadata = preserve;
    preferences().setBool(QString::fromLatin1(preserveMetadataKey), preserve);
    Q_EMIT preserveMetadataChanged();
}

void ImageConverterViewModel::setQuality(double quality) {
    m_quality = quality;
    preferences().setDouble(QString::fromLatin1(qualityKey), quality);
    Q_EMIT qualityChanged();
}

void ImageConverterViewModel::setReplaceOriginal(bool replace) {
    m_replaceOriginal = replace;
    preferences().setBool(QString::fromLatin1(replaceOriginalKey), replace);
    Q_EMIT replaceOriginalChanged();
}

// Not stored. It is the fraction of the current pass's items advanced so far: 0 at the start, 1
// when every item is past.
void ImageConverterViewModel::setBatchProgress(double progress) {
    m_batchProgress = progress;
    Q_EMIT batchProgressChanged();
}

// A snapshot taken when a job starts. A setting changed later reaches only jobs started after the
// change.
ConversionSettings ImageConverterViewModel::currentSettings() const {
    ConversionSettings settings;
    settings.targetFormat = m_targetFormat;
    settings.preserveMetadata = m_preserveMetadata;
    settings.quality = m_quality;
    settings.outputFolder = outputFolder();
    settings.replaceOriginal = m_replaceOriginal;
    return settings;
}

// detectFormat may return an empty string. The entry then keeps no original format, rather than an
// empty one.
FileItem ImageConverterViewModel::makeEntry(const QString& path, std::int64_t size) {
    const QString format = m_service->detectFormat(path);
    const QString name = QFileInfo(path).fileName();
    log::debug(Marker::Success, "addFiles",
               QStringLiteral("file size: %1 bytes, format: %2 for %3").arg(size).arg(format, name));
    FileItem item = FileItem::forFile(path, size);
    if (!format.isEmpty())
        item.originalFormat = format;
    item.targetFormat = rawValue(m_targetFormat);
    return item;
}

void ImageConverterViewModel::restoreFiles() {
    // Entries still waiting take the target chosen since; finished ones keep the one they were made with.
    const QString target = rawValue(m_targetFormat);
    // The lambda holds `target` by reference, which is only read during this synchronous restore
    // call. restore calls it only for entries that are pending.
    const FileListStore::Restored restored = m_list.restore([&target](FileItem& item) { item.targetFormat = target; });
    // Stored as restored before the jobs start, so that each can note a file it replaces next to it, and so
    // that what the notes of the last run showed done (or failed for crashing the process) is stored so.
    if (!restored.pending.isEmpty() || restored.foundDone > 0 || restored.failedForCrashes > 0)
        m_list.save();
    startRestoredJobs(restored);
}

bool ImageConverterViewModel::convertFile(const FileItem& item, std::function<void()> done) {
    ConversionSettings settings = currentSettings();
    settings.previousOutput = item.outputPath; // a re-run updates its own output, never another file
    // The file replaced is whichever path the service names for this source and these settings,
    // not necessarily item.path itself.
    const std::optional<QString> replaces =
        settings.replaceOriginal ? std::optional<QString>(m_service->replacingOutputPath(item.path, settings))
                                 : std::nullopt;
    settings.beforePlacing = placingNote(item, replaces);
    const bool started = runEntryJob(
        item, replaces,
        {QStringLiteral("start for: ") + item.name,
         QStringLiteral("sourceURL: ") + QFileInfo(item.path).absoluteFilePath(),
         QStringLiteral("target format: ") + rawValue(settings.targetFormat)},
        [service = m_service, path = item.path, settings] { return service->convert(path, settings); },
        std::move(done));
    // The row names the format this conversion writes, not the one chosen when the file was added: after a
    // Convert All to another format the output is of the new one.
    if (started) {
        const QString target = rawValue(settings.targetFormat);
        m_list.update(item.id, [&target](FileItem& entry) { entry.targetFormat = target; });
        m_list.save(); // before the job can note what it made, so a restart that finds it done names the format
    }
    return started;
}

// Ending the pass first clears m_batch, so a done callback arriving from a job of that pass finds
// no batch and does not advance.
void ImageConverterViewModel::clearFiles() {
    endBatch();
    ImageWorkflowModel::clearFiles();
    setBatchProgress(0);
}

// A second Convert All while one is running does nothing, and so does Convert All on an empty
// list. The pass works on a copy of the list, so entries added later are not part of it. Each pass
// gets a new number, so callbacks from an earlier pass can tell they are stale.
void ImageConverterViewModel::convertAll() {
    if (m_batch || files().isEmpty())
        return;
    setBatchProgress(0);
    m_batch = Batch{files(), 0, ++m_passes};
    Q_EMIT convertingAllChanged();
    continueBatch();
}

// Skips entries whose job is running. With replace on, it also skips entries already completed,
// reading the live entry rather than the pass's copy, because an earlier job of this pass may have
// finished it.
bool ImageConverterViewModel::takesPartInBatch(const FileItem& item) const {
    if (isJobRunning(item.id))
        return false;
    if (m_replaceOriginal) {
        const std::optional<FileItem> current = m_list.item(item.id);
        if (current && current->status.kind() == ProcessingStatus::Kind::Completed)
            return false;
    }
    return true;
}

void ImageConverterViewModel::continueBatch() {
    // While restoredRunAlone() holds, the pass is left exactly where it is, neither advanced nor
    // ended.
    if (restoredRunAlone())
        return;
    // A started job leaves the loop and resumes it from its done callback. A skipped entry, or one
    // whose job did not start, advances at once. For example, with 4 items and the second already
    // running, next moves from 1 to 2 and progress becomes 0.5.
    while (m_batch && m_batch->next < m_batch->items.size()) {
        const FileItem item = m_batch->items[m_batch->next];
        const quint64 pass = m_batch->pass;
        const auto advance = [this] {
            ++m_batch->next;
            setBatchProgress(double(m_batch->next) / double(m_batch->items.size()));
        };
        if (takesPartInBatch(item) && convertFile(item, [this, pass, advance] {
                // The callback's captured pass number must still match the current pass; otherwise
                // Clear or a new Convert All replaced the pass, and nothing advances.
                if (!m_batch || m_batch->pass != pass)
                    return; // the pass was cut short meanwhile
                advance();
                continueBatch();
            }))
            return;
        advance();
    }
    // Reached once next passes the last item. That last advance set progress to 1 before the pass
    // ends.
    if (m_batch)
        endBatch();
}

// Does nothing without a pass, so clearFiles can call it whether or not a pass is running. The
// running state changes before convertAllFinished fires.
void ImageConverterViewModel::endBatch() {
    if (!m_batch)
        return;
    m_batch.reset();
    Q_EMIT convertingAllChanged();
    Q_EMIT convertAllFinished();
}

} // namespace kv
