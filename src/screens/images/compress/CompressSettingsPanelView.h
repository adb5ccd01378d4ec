// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/SettingsPanel.h"

#include <functional>

namespace kv {

class ImageCompressViewModel;
class OutputFolderPickerView;

// The Image Compress settings: quality, replace original, output folder and the formats the tool takes.
// Every control writes straight into the model, which stores the value; the panel follows the model back.
class CompressSettingsPanelView : public SettingsPanelFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    // `chooseOutputFolder` asks the screen to run its folder chooser.
    CompressSettingsPanelView(ImageCompressViewModel& model, std::function<void()> chooseOutputFolder,
                              QWidget* parent = nullptr);

    QualityBlock* quality() const { return m_quality; }
    ToggleBlock* replaceOriginal() const { return m_replace; }
    OutputFolderPickerView* outputFolder() const { return m_folder; }

private:
    void updateFromModel();

    ImageCompressViewModel& m_model;
    std::function<void()> m_chooseOutputFolder;
    QualityBlock* m_quality;
    ToggleBlock* m_replace;
    OutputFolderPickerView* m_folder;
};

} // namespace kv
