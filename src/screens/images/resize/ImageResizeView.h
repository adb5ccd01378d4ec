// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"
#include "widgets/ScreenContext.h"

namespace kv {

class ImageResizeViewModel;
class ResizeSettingsPanelView;

// The Image Resize screen: the tool's files with their sizes (the input over the total of everything its job
// wrote) and states, intake by picker, drop and Ctrl+V, the settings panel, and per row a reveal and a copy of
// the folder that holds the job's output set. There is no run button, preview or drag-out: the model resizes
// each file as soon as it is added, and a job writes a whole set of files.
class ImageResizeView : public FileListScreen {
    Q_OBJECT
public:
    // Attaches to the process's resize model in the context's registry. `dialogs` may be nullptr for the
    // desktop's own dialogs.
    explicit ImageResizeView(const ScreenContext& context, ScreenDialogs* dialogs = nullptr, QWidget* parent = nullptr);

    // PNG, JPEG, HEIC, HEIF, TIFF, BMP, WebP and SVG.
    static QStringList supportedContentTypes();
    // What a copy of the entry puts on the clipboard: the export root of its output when that exists on disk,
    // else of its input when that exists, else nothing.
    static std::optional<QString> copySource(const FileItem& file);

    ImageResizeViewModel& model() { return m_model; }
    ResizeSettingsPanelView* settingsPanel() const { return m_panel; }

    // Reveals the folder that holds the entry's output set; nothing without an output.
    void revealInFinder(const FileItem& file);

private:
    static ImageResizeViewModel& modelFor(const ScreenContext& context);
    static Config makeConfig(ImageResizeViewModel& model, ImageResizeView* screen);

    ImageResizeViewModel& m_model;
    FileRevealer& m_revealer;
    ResizeSettingsPanelView* m_panel = nullptr;
};

} // namespace kv
