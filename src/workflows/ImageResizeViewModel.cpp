// SPDX-License-Identifier: MIT
#include "workflows/ImageResizeViewModel.h"

#include "engine/Errors.h"
#include "engine/resize/ResizeGeometry.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The entry's view of a job's files: the first one is shown, the sizes of all are added up (a file that
// cannot be read adds 0). Runs on the worker, so no file is read on the main thread.
ProcessingResult entryResult(const ResizeResult& result) {
    ProcessingResult entry;
    entry.success = result.success;
    entry.error = result.error;
    // With no outputPaths, outputPath and outputSize stay unset, so on a failure finishJob leaves
    // the entry's earlier output as it was. An empty list gives an outputSize of 0 and no path.
    if (result.outputPaths) {
        if (!result.outputPaths->isEmpty())
            entry.outputPath = result.outputPaths->first();
        std::int64_t total = 0;
        for (const QString& path : *result.outputPaths) {
            const QFileInfo info(path);
            // isFile() is false for a missing path or a directory, so those add nothing: outputs
            // of 4000 and 6000 bytes plus one missing file give 10000.
            if (info.isFile())
                total += info.size();
        }
        entry.outputSize = total;
    }
    return entry;
}

bool usableSide(const std::optional<std::int64_t>& side) {
    // An unset side passes. A set side must lie in 1 to maxOutputSide, so 0 and negative sides
    // fail.
    return !side || (*side >= 1 && *side <= maxOutputSide);
}

// A whole number from JSON; none for any other value.
std::optional<std::int64_t> wholeNumber(const QJsonValue& value) {
    // Every JSON number arrives as a double, so this is the only number test; a string such as
    // "512" is refused.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Refuses NaN and infinity, fractions such as 512.5, and magnitudes above 9e15. That bound is
    // below 2^53, so every double accepted is exact and the cast to int64 cannot overflow.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

// One stored size, or none when it cannot be read: a key that is present with a value of the wrong kind
// makes the size unreadable rather than quietly dropping a dimension the user set. A side or scale beyond
// the engine's bound reads as that bound.
std::optional<ImageSize> readCustomSize(const QJsonObject& object) {
    const QJsonValue name = object.value(QLatin1String("name"));
    // A size without a string name cannot be read at all; the other keys are optional.
    if (!name.isString())
        return std::nullopt;
    ImageSize size;
    size.name = name.toString();
    // A missing key and a JSON null both count as absent, so "width": null leaves the width unset
    // instead of making the size unreadable.
    const auto present = [&object](const char* key) {
        const QJsonValue value = object.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };
    // Pointers into size let one body handle both sides; a fraction or a string in either side
    // makes the whole size unreadable.
    for (const auto& [key, side] : {std::pair{"width", &size.width}, std::pair{"height", &size.height}}) {
        if (!present(key))
            continue;
        *side = wholeNumber(object.value(QLatin1String(key)));
        if (!*side)
            return std::nullopt;
        // Beyond what the engine makes (edited by hand, or left by another version): its largest instead.
        *side = std::min(**side, maxOutputSide);
    }
    if (present("scale")) {
        const QJsonValue scale = object.value(QLatin1String("scale"));
        if (!scale.isDouble())
            return std::nullopt;
        // Also clamped only from above; a zero or negative scale survives reading and fails
        // isUsableCustomSize.
        size.scale = std::min(scale.toDouble(), maxSizeScale);
    }
    if (present("folder")) {
        const QJsonValue folder = object.value(QLatin1String("folder"));
        if (!folder.isString())
            return std::nullopt;
        size.folder = folder.toString();
    }
    return size;
}

} // namespace

ImageResizeViewModel::ImageResizeViewModel(Preferences& preferences, QObject* parent)
    : ImageResizeViewModel(preferences, engineResizeService(), parent) {}

ImageResizeViewModel::ImageResizeViewModel(Preferences& preferences, std::shared_ptr<const ResizeJobService> service,
                                           QObject* parent)
    : ImageWorkflowModel(
        preferences,
        Profile{QString::fromLatin1(filesListKey),
                QString::fromLatin1(outputFolderKey),
                {{QStringLiteral("public.jpeg"), QStringLiteral("public.png"), QStringLiteral("public.heic"),
                  QStringLiteral("public.heif"), QStringLiteral("org.webmproject.webp"), QStringLiteral("public.webp"),
                  QStringLiteral("public.tiff"), QStringLiteral("com.microsoft.bmp"), QStringLiteral("public.bmp"),
                  QStringLiteral("public.svg"), QStringLiteral("public.svg-image"), QStringLiteral("com.adobe.svg"),
                  QStringLiteral("image/svg+xml")},
                 {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                  QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tiff"), QStringLiteral("bmp"),
                  QStringLiteral("svg")}},
                false,
                "resizeFile",
                QStringLiteral("resize")},
        parent),
      m_service(std::move(service)) {
    // loadSettings only refreshes the preview when a preset or custom sizes were stored. The next
    // call covers a fresh store, where the default preset's table would otherwise never be shown.
    loadSettings();
    updatePreviewSizes();
    // Restored jobs start last, so they take the settings and output folder just loaded.
    restoreFiles();
}

// Each case lists its fallback first, because updateOutputFormat takes element 0 when the chosen
// format is not allowed.
QList<ImageFormat> ImageResizeViewModel::allowedFormats(ResizePreset preset) {
    switch (preset) {
    case ResizePreset::IosAppIcon:
    case ResizePreset::MacosAppIcon:
        return {ImageFormat::Png};
    case ResizePreset::AndroidAppIcon:
        return {ImageFormat::Png, ImageFormat::WebP};
    case ResizePreset::IosImageSet:
        return {ImageFormat::Png, ImageFormat::Jpeg};
    case ResizePreset::AndroidDrawable:
    case ResizePreset::WebResponsive:
    case ResizePreset::Custom:
        return {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP};
    }
    // Reached only for a value outside the enum's cases.
    return {ImageFormat::Png};
}

void ImageResizeViewModel::loadSettings() {
    Preferences& store = preferences();
    if (const std::optional<QString> raw = store.stringValue(QString::fromLatin1(selectedPresetKey))) {
        // A stored text that names no preset is ignored and the default stays; applyPreset does
        // not store anything again.
        if (const std::optional<ResizePreset> preset = resizePresetFromRawValue(*raw))
            applyPreset(*preset);
    }
    if (const std::optional<QString> raw = store.stringValue(QString::fromLatin1(outputFormatKey))) {
        // Read after the preset, so updateOutputFormat checks it against the loaded preset: a
        // stored WebP under IosAppIcon leaves m_chosenFormat as WebP and writes Png.
        if (const std::optional<ImageFormat> format = imageFormatFromRawValue(*raw)) {
            // Kept as chosen even when this preset cannot write it; the stored text is left as it is.
            m_chosenFormat = *format;
            updateOutputFormat();
        }
    }
    if (const std::optional<double> quality = storedQuality(QString::fromLatin1(qualityKey)))
        setQuality(*quality);

    std::optional<ResizeMode> mode;
    if (const std::optional<QString> raw = store.stringValue(QString::fromLatin1(resizeModeKey)))
        mode = resizeModeFromRawValue(*raw);
    // A mode text that does not parse falls through to the older Boolean. setResizeMode stores the
    // mode key, so the Boolean is not consulted on later launches: true gives Fit, false gives
    // Stretch.
    if (mode) {
        setResizeMode(*mode);
    } else if (const std::optional<bool> preserve = store.boolValue(QString::fromLatin1(preserveAspectRatioKey))) {
        // The older setting becomes the mode once; from then on the mode key wins.
        setResizeMode(*preserve ? ResizeMode::Fit : ResizeMode::Stretch);
    }

    loadOutputFolder();
    // After the preset, so the custom preset's preview shows the loaded sizes, because
    // setCustomSizes refreshes it.
    loadCustomSizes();
}

void ImageResizeViewModel::applyPreset(ResizePreset preset) {
    m_preset = preset;
    // Signals even when the preset did not change.
    Q_EMIT selectedPresetChanged();
    updatePreviewSizes();
    updateOutputFormat();
}

void ImageResizeViewModel::setSelectedPreset(ResizePreset preset) {
    // The raw text is stored before anything is applied.
    preferences().setString(QString::fromLatin1(selectedPresetKey), rawValue(preset));
    applyPreset(preset);
}

void ImageResizeViewModel::updateOutputFormat() {
    const QList<ImageFormat> allowed = allowedFormats(m_preset);
    // For example, with WebP chosen, switching to IosImageSet writes Png; switching back to Custom
    // gives WebP again because m_chosenFormat was kept. value(0, Png) covers an empty list.
    const ImageFormat format = allowed.contains(m_chosenFormat) ? m_chosenFormat : allowed.value(0, ImageFormat::Png);
    if (format == m_outputFormat)
        return;
    m_outputFormat = format;
    Q_EMIT outputFormatChanged();
}

bool ImageResizeViewModel::setOutputFormat(ImageFormat format) {
    // Unlike updateOutputFormat, this signals even when the format is unchanged.
    if (!allowedFormats(m_preset).contains(format))
        return false;
    m_chosenFormat = format;
    preferences().setString(QString::fromLatin1(outputFormatKey), rawValue(format));
    m_outputFormat = format;
    Q_EMIT outputFormatChanged();
    return true;
}

void ImageResizeViewModel::setQuality(double quality) {
    // There is no range check here; stored values are filtered by storedQuality on load.
    m_quality = quality;
    preferences().setDouble(QString::fromLatin1(qualityKey), quality);
    Q_EMIT qualityChanged();
}

void ImageResizeViewModel::setResizeMode(ResizeMode mode) {
    m_resizeMode = mode;
    preferences().setString(QString::fromLatin1(resizeModeKey), rawValue(mode));
    Q_EMIT resizeModeChanged();
}

void ImageResizeViewModel::setBackgroundColor(const std::optional<QColor>& colour) {
    // Not written to preferences, unlike the other setters.
    m_backgroundColor = colour;
    Q_EMIT backgroundColorChanged();
}

void ImageResizeViewModel::updatePreviewSizes() {
    // A copy, so later changes to the custom list show only through a new call.
    m_previewSizes = m_preset == ResizePreset::Custom ? m_customSizes : presetSizes(m_preset);
    Q_EMIT previewSizesChanged();
}

bool ImageResizeViewModel::isUsableCustomSize(const ImageSize& size) {
    if (!usableSide(size.width) || !usableSide(size.height))
        return false;
    // Written as a negated test so that NaN fails. A scale of exactly maxSizeScale passes; 0 and
    // negative scales fail.
    if (size.scale && !(std::isfinite(*size.scale) && *size.scale > 0.0 && *size.scale <= maxSizeScale))
        return false;
    // The folder is checked only when one is set.
    return isSafePathComponent(size.name) && (!size.folder || isSafePathComponent(*size.folder));
}

// Only the fields that are set are written, and sides are written as integers, so decoding the
// result gives back the same usable sizes.
QByteArray ImageResizeViewModel::encodeCustomSizes(const QList<ImageSize>& sizes) {
    QJsonArray array;
    for (const ImageSize& size : sizes) {
        QJsonObject object;
        object.insert(QLatin1String("name"), size.name);
        if (size.width)
            object.insert(QLatin1String("width"), qint64(*size.width));
        if (size.height)
            object.insert(QLatin1String("height"), qint64(*size.height));
        if (size.scale)
            object.insert(QLatin1String("scale"), *size.scale);
        if (size.folder)
            object.insert(QLatin1String("folder"), *size.folder);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ImageSize>> ImageResizeViewModel::decodeCustomSizes(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // On a parse error or a top level that is not an array, nothing comes back and the caller
    // keeps its current list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    // One element that is not an object rejects all the data, while an object that cannot be read
    // drops only itself: in [{"name":"a","width":"x"},{"name":"b"}], b is kept.
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    QList<ImageSize> sizes;
    for (const QJsonValue& element : array) {
        const std::optional<ImageSize> size = readCustomSize(element.toObject());
        if (size && isUsableCustomSize(*size))
            sizes.append(*size);
    }
    return sizes;
}

void ImageResizeViewModel::loadCustomSizes() {
    const std::optional<QByteArray> stored = preferences().bytesValue(QString::fromLatin1(customSizesKey));
    // No stored key leaves the list empty.
    if (!stored)
        return;
    if (std::optional<QList<ImageSize>> sizes = decodeCustomSizes(*stored))
        setCustomSizes(std::move(*sizes)); // stores them again, without the sizes that were left out
}

void ImageResizeViewModel::setCustomSizes(QList<ImageSize> sizes) {
    m_customSizes = std::move(sizes);
    // Storing comes before the signals, and the preview is refreshed last so it sees the new list.
    preferences().setBytes(QString::fromLatin1(customSizesKey), encodeCustomSizes(m_customSizes));
    Q_EMIT customSizesChanged();
    updatePreviewSizes();
}

bool ImageResizeViewModel::addCustomSize(const ImageSize& size) {
    if (!isUsableCustomSize(size))
        return false;
    // A copy is edited and handed to setCustomSizes, so every change is stored and signalled by
    // that one method.
    QList<ImageSize> sizes = m_customSizes;
    sizes.append(size);
    setCustomSizes(std::move(sizes));
    return true;
}

void ImageResizeViewModel::removeCustomSize(qsizetype index) {
    if (index < 0 || index >= m_customSizes.size())
        return;
    QList<ImageSize> sizes = m_customSizes;
    sizes.removeAt(index);
    setCustomSizes(std::move(sizes));
}

// A snapshot: the custom sizes are copied, so a running job is unaffected by later edits.
ResizeSettings ImageResizeViewModel::currentSettings() const {
    ResizeSettings settings;
    settings.preset = m_preset;
    settings.outputFormat = m_outputFormat;
    settings.quality = m_quality;
    settings.resizeMode = m_resizeMode;
    settings.backgroundColor = m_backgroundColor;
    settings.outputFolder = outputFolder();
    settings.customSizes = m_customSizes;
    return settings;
}

void ImageResizeViewModel::restoreFiles() {
    // A resize cut short by quitting runs again, so no restored row waits for work nothing will do.
    const FileListStore::Restored restored = m_list.restore();
    if (restored.storedCount > 0)
        m_list.save();
    // Entries that were under way at a crash run one at a time before the rest; see
    // startRestoredJobs.
    startRestoredJobs(restored);
}

void ImageResizeViewModel::resizeFile(const FileItem& item) {
    ResizeSettings settings = currentSettings();
    settings.previousOutput = item.outputPath; // a re-run updates its own set, never another source's
    // The notes handle is captured by value, so the job reports its folder through it after this
    // method returns.
    settings.setFolderNote = [notes = m_list.jobNotes(item.id, std::nullopt)](const QString& folder, bool claimed) {
        notes.setFolder(folder, claimed);
    };
    // A custom preset without a size has nothing to make; the entry says so rather than blaming a size.
    if (settings.preset == ResizePreset::Custom && settings.customSizes.isEmpty()) {
        // The message is looked up here and captured, so the job only builds the failed result.
        runEntryJob(item, std::nullopt, {}, [message = L("resize_error_no_custom_sizes")] {
            ProcessingResult result;
            result.success = false;
            result.error = message;
            return result;
        });
        return;
    }
    // The service pointer and the settings are captured by value: the service stays alive for the
    // job, and later setting changes do not reach it.
    runEntryJob(item, std::nullopt, {}, [service = m_service, path = item.path, settings] {
        try {
            return entryResult(service->process(path, settings));
        } catch (const ResizeError& error) {
            if (error.kind() != ResizeError::Case::SizesNotMade)
                throw;
            // A set made in part fails, and names the files it wrote as its output, as kvengine lists them.
            ResizeResult partial;
            // entryResult then names the first file written and adds up the sizes of all of them.
            // finishJob keeps that path on the failed entry only when at least one file was
            // written.
            partial.outputPaths = error.written();
            ProcessingResult result = entryResult(partial);
            result.success = false;
            result.error = error.message();
            return result;
        }
    });
}

} // namespace kv
