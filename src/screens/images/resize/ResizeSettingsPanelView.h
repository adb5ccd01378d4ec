// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"
#include "engine/ResizeTypes.h"
#include "screens/frame/SettingsPanel.h"
#include "screens/images/resize/CustomSizeEditorView.h"

#include <QList>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class ImageResizeViewModel;
class OutputFolderPickerView;
class ResizePreviewGrid;

// The Image Resize settings: the preset with the sizes it makes (the user's own sizes in the custom preset,
// added through the custom size editor and removed from the grid), output format, quality for the formats
// that have one, resize mode and output folder. Every control writes straight into the model; the panel
// follows the model back.
class ResizeSettingsPanelView : public SettingsPanelFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    // `chooseOutputFolder` asks the screen to run its folder chooser.
    ResizeSettingsPanelView(ImageResizeViewModel& model, std::function<void()> chooseOutputFolder,
                            QWidget* parent = nullptr);

    // The formats the format picker offers for a preset, in order.
    static QList<ImageFormat> formatsForPreset(ResizePreset preset);
    // The symbol beside a preset in the picker.
    static QString presetIcon(ResizePreset preset);
    // Whether the format has a quality setting (JPEG and WebP).
    static bool usesQuality(ImageFormat format);

    // Removes the custom size with the same id; nothing when there is none.
    void removeSize(const ImageSize& size);
    // Presents the custom size editor (one at a time).
    void openCustomSizeEditor();

    QComboBox* presetPicker() const { return m_preset; }
    QComboBox* formatPicker() const { return m_format; }
    QComboBox* modePicker() const { return m_mode; }
    QualityBlock* quality() const { return m_quality; }
    bool isQualityShown() const;
    QLabel* sizeCount() const { return m_count; }
    // Nullptr while the preset has no sizes.
    ResizePreviewGrid* sizeGrid() const;
    QPushButton* addSizeButton() const { return m_addSize; }
    OutputFolderPickerView* outputFolder() const { return m_folder; }
    // The open editor, or nullptr.
    CustomSizeEditorView* customSizeEditor() const { return m_editor; }

private:
    void updateFromModel();
    void updateSizes();

    ImageResizeViewModel& m_model;
    std::function<void()> m_chooseOutputFolder;
    QComboBox* m_preset = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_mode = nullptr;
    QLabel* m_count = nullptr;
    ResizePreviewGrid* m_grid = nullptr;
    QPushButton* m_addSize = nullptr;
    QualityBlock* m_quality = nullptr;
    QWidget* m_qualityDivider = nullptr;
    OutputFolderPickerView* m_folder = nullptr;
    QPointer<CustomSizeEditorView> m_editor;
    bool m_updating = false;
};

} // namespace kv
