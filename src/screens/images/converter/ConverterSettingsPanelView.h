// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"
#include "screens/frame/SettingsPanel.h"

#include <functional>

class QComboBox;

namespace kv {

class ImageConverterViewModel;
class OutputFolderPickerView;

// The Image Converter settings: target format, metadata, quality (for the formats that use it), replace
// original, output folder and the formats the tool takes. Every control writes straight into the model,
// which stores the value; the panel follows the model back.
class ConverterSettingsPanelView : public SettingsPanelFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    // Whether a target format takes a quality setting: every format except TIFF and BMP.
    static bool usesQuality(ImageFormat format);

    // `chooseOutputFolder` asks the screen to run its folder chooser.
    ConverterSettingsPanelView(ImageConverterViewModel& model, std::function<void()> chooseOutputFolder,
                               QWidget* parent = nullptr);

    QComboBox* targetFormat() const { return m_format; }
    ToggleBlock* preserveMetadata() const { return m_metadata; }
    QualityBlock* quality() const { return m_quality; }
    // The quality block and the divider under it, shown and hidden together.
    bool isQualityShown() const;
    ToggleBlock* replaceOriginal() const { return m_replace; }
    OutputFolderPickerView* outputFolder() const { return m_folder; }

private:
    void updateFromModel();

    ImageConverterViewModel& m_model;
    std::function<void()> m_chooseOutputFolder;
    QComboBox* m_format;
    ToggleBlock* m_metadata;
    QualityBlock* m_quality;
    QWidget* m_qualityDivider;
    ToggleBlock* m_replace;
    OutputFolderPickerView* m_folder;
    bool m_updating = false;
};

} // namespace kv
