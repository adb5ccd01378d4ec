// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"
#include "widgets/ScreenContext.h"

namespace kv {

class ConverterSettingsPanelView;
class ImageConverterViewModel;

// The Image Converter screen: the tool's files with their source and target formats, sizes and states,
// intake by picker, drop and Ctrl+V, the settings panel, Convert All, and per row the before-and-after
// preview, reveal, copy and drag-out of the output. The model converts each file as soon as it is added;
// Convert All converts the whole list again with the current settings.
class ImageConverterView : public FileListScreen {
    Q_OBJECT
public:
    // Attaches to the process's converter model in the context's registry. `dialogs` may be nullptr for the
    // desktop's own dialogs.
    explicit ImageConverterView(const ScreenContext& context, ScreenDialogs* dialogs = nullptr,
                                QWidget* parent = nullptr);

    // PNG, JPEG, HEIC and TIFF, then WebP, BMP, SVG and ICO where the system knows a type for their extension.
    static QStringList supportedContentTypes();

    ImageConverterViewModel& model() { return m_model; }
    ConverterSettingsPanelView* settingsPanel() const { return m_panel; }

    // Toolbar: converts the whole list again. A pass already running is left to finish (the button is off
    // meanwhile), so two passes never write the same outputs at once.
    void convertAllAction();

    // Row actions.
    void showPreview(const FileItem& file);
    void revealInFinder(const FileItem& file);

private:
    static ImageConverterViewModel& modelFor(const ScreenContext& context);
    static Config makeConfig(ImageConverterViewModel& model, ImageConverterView* screen);

    ImageConverterViewModel& m_model;
    FileRevealer& m_revealer;
    ConverterSettingsPanelView* m_panel = nullptr;
};

} // namespace kv
