// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"
#include "widgets/ScreenContext.h"

namespace kv {

class CompressSettingsPanelView;
class ImageCompressViewModel;

// The Image Compress screen: the tool's files with their sizes, savings and states, intake by picker, drop
// and Ctrl+V, the settings panel, and per row the before-and-after preview, reveal, copy and drag-out of the
// output. There is no run button: the model compresses each file as soon as it is added.
class ImageCompressView : public FileListScreen {
    Q_OBJECT
public:
    // Attaches to the process's compress model in the context's registry. `dialogs` may be nullptr for the
    // desktop's own dialogs.
    explicit ImageCompressView(const ScreenContext& context, ScreenDialogs* dialogs = nullptr, QWidget* parent = nullptr);

    // PNG, JPEG, HEIC, HEIF and WebP.
    static QStringList supportedContentTypes();

    ImageCompressViewModel& model() { return m_model; }
    CompressSettingsPanelView* settingsPanel() const { return m_panel; }

    // Row actions.
    void previewTapped(const FileItem& file);
    void showPreview(const FileItem& file);
    void revealInFinder(const FileItem& file);

private:
    static ImageCompressViewModel& modelFor(const ScreenContext& context);
    static Config makeConfig(ImageCompressViewModel& model, ImageCompressView* screen);

    ImageCompressViewModel& m_model;
    FileRevealer& m_revealer;
    CompressSettingsPanelView* m_panel = nullptr;
};

} // namespace kv
