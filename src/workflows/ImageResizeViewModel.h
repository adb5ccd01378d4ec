// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"
#include "engine/ResizeTypes.h"
#include "workflows/ImageWorkflowModel.h"
#include "workflows/ToolServices.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kv {

class Preferences;

// The Image Resize tool: the preset with its allowed output formats, the preview sizes, the user's custom
// sizes, the other settings, the persisted file list and output folder, and one resize job per added file on
// the shared job pool. Restored entries get no job. Lives on the main thread; one per process.
class ImageResizeViewModel : public ImageWorkflowModel {
    Q_OBJECT
    Q_PROPERTY(kv::ResizePreset selectedPreset READ selectedPreset WRITE setSelectedPreset NOTIFY selectedPresetChanged)
    Q_PROPERTY(QList<kv::ImageSize> customSizes READ customSizes WRITE setCustomSizes NOTIFY customSizesChanged)
    Q_PROPERTY(QList<kv::ImageSize> previewSizes READ previewSizes NOTIFY previewSizesChanged)
    Q_PROPERTY(double batchProgress READ batchProgress CONSTANT)
    Q_PROPERTY(kv::ImageFormat outputFormat READ outputFormat WRITE setOutputFormat NOTIFY outputFormatChanged)
    Q_PROPERTY(double quality READ quality WRITE setQuality NOTIFY qualityChanged)
    Q_PROPERTY(kv::ResizeMode resizeMode READ resizeMode WRITE setResizeMode NOTIFY resizeModeChanged)

public:
    static constexpr const char* selectedPresetKey = "resize_selected_preset";
    static constexpr const char* outputFormatKey = "resize_output_format";
    static constexpr const char* qualityKey = "resize_quality";
    static constexpr const char* resizeModeKey = "resize_resize_mode";
    // Older versions kept a Boolean here; it is only read, when the mode key gives no mode.
    static constexpr const char* preserveAspectRatioKey = "resize_preserve_aspect_ratio";
    static constexpr const char* outputFolderKey = "resize_output_folder";
    static constexpr const char* filesListKey = "resize_files_list";
    static constexpr const char* customSizesKey = "resize_custom_sizes";
    static constexpr ResizePreset defaultPreset = ResizePreset::IosAppIcon;
    static constexpr ImageFormat defaultOutputFormat = ImageFormat::Png;
    static constexpr double defaultQuality = 90.0;
    static constexpr ResizeMode defaultResizeMode = ResizeMode::Fill;

    // Uses the engine's ImageResizeService.
    explicit ImageResizeViewModel(Preferences& preferences, QObject* parent = nullptr);
    ImageResizeViewModel(Preferences& preferences, std::shared_ptr<const ResizeJobService> service,
                         QObject* parent = nullptr);

    // The output formats a preset can write, the one taken when the chosen format is not allowed first.
    static QList<ImageFormat> allowedFormats(ResizePreset preset);

    // Stored at once; refreshes the preview sizes and brings the output format into the preset's list.
    ResizePreset selectedPreset() const { return m_preset; }
    void setSelectedPreset(ResizePreset preset);
    // The format jobs write: the user's choice when the preset allows it, else the preset's first format.
    ImageFormat outputFormat() const { return m_outputFormat; }
    // Stored at once. A format the preset does not allow is refused (false, nothing changes).
    bool setOutputFormat(ImageFormat format);
    double quality() const { return m_quality; }
    void setQuality(double quality);
    ResizeMode resizeMode() const { return m_resizeMode; }
    void setResizeMode(ResizeMode mode);
    // Never stored: every model starts without one (transparent canvas).
    const std::optional<QColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const std::optional<QColor>& colour);

    const QList<ImageSize>& customSizes() const { return m_customSizes; }
    // Stores the list and refreshes the preview sizes.
    void setCustomSizes(QList<ImageSize> sizes);
    // Appends a size; false (nothing changes) when it breaks the engine's bounds or names an unsafe path.
    bool addCustomSize(const ImageSize& size);
    // Removes the size at `index`; any index outside the list changes nothing.
    void removeCustomSize(qsizetype index);
    // Whether the engine can make this size: sides 1 to 16384, a finite scale in (0, 100], and a name and
    // folder that stay one path component.
    static bool isUsableCustomSize(const ImageSize& size);
    // The stored form of custom sizes, and its reading: a side or scale beyond the engine's bound reads as that
    // bound, a size that is unreadable or still not usable is left out; nothing when the data is no JSON array
    // of objects.
    static QByteArray encodeCustomSizes(const QList<ImageSize>& sizes);
    static std::optional<QList<ImageSize>> decodeCustomSizes(const QByteArray& json);

    // The sizes the screen shows: the custom sizes for the custom preset, else the preset's table.
    const QList<ImageSize>& previewSizes() const { return m_previewSizes; }
    // This tool has no batch pass; always 0.
    double batchProgress() const { return 0.0; }

    // The settings a job starting now gets.
    ResizeSettings currentSettings() const;

Q_SIGNALS:
    void selectedPresetChanged();
    void customSizesChanged();
    void previewSizesChanged();
    void outputFormatChanged();
    void qualityChanged();
    void resizeModeChanged();
    void backgroundColorChanged();

protected:
    void startJob(const FileItem& item) override { resizeFile(item); }

private:
    void loadSettings();
    void loadCustomSizes();
    void restoreFiles();
    void updatePreviewSizes();
    // Applies a preset without storing it; the output format follows.
    void applyPreset(ResizePreset preset);
    void updateOutputFormat();
    void resizeFile(const FileItem& item);

    std::shared_ptr<const ResizeJobService> m_service;
    ResizePreset m_preset = defaultPreset;
    // What the user chose (or had stored); the preset may not allow it, and then another format is used
    // without forgetting this one.
    ImageFormat m_chosenFormat = defaultOutputFormat;
    ImageFormat m_outputFormat = defaultOutputFormat;
    double m_quality = defaultQuality;
    ResizeMode m_resizeMode = defaultResizeMode;
    std::optional<QColor> m_backgroundColor;
    QList<ImageSize> m_customSizes;
    QList<ImageSize> m_previewSizes;
};

} // namespace kv
