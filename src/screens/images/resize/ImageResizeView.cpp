// SPDX-License-Identifier: MIT
#include "screens/images/resize/ImageResizeView.h"

#include "platform/Localization.h"
#include "platform/images/ImageTypes.h"
#include "screens/frame/FileCells.h"
#include "screens/images/common/ImageColumns.h"
#include "screens/images/common/ImageToolWiring.h"
#include "screens/images/resize/ExportRoot.h"
#include "screens/images/resize/ResizeActionsView.h"
#include "screens/images/resize/ResizeSettingsPanelView.h"
#include "widgets/FileRevealer.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/ModelRegistry.h"

#include <QFileInfo>

namespace kv {

namespace {

enum Column { NameColumn, SizeColumn, StatusColumn, ActionsColumn };

} // namespace

ImageResizeViewModel& ImageResizeView::modelFor(const ScreenContext& context) {
    if (ImageResizeViewModel* model = context.models.model<ImageResizeViewModel>())
        return *model;
    // An application that registered no resize model still gets exactly one, owned by its registry.
    Preferences& preferences = context.preferences;
    context.models.registerFactory<ImageResizeViewModel>(
        [&preferences] { return std::make_unique<ImageResizeViewModel>(preferences); });
    return *context.models.model<ImageResizeViewModel>();
}

QStringList ImageResizeView::supportedContentTypes() {
    return {types::png, types::jpeg, types::heic, types::heif, types::tiff, types::bmp, types::webp, types::svg};
}

std::optional<QString> ImageResizeView::copySource(const FileItem& file) {
    if (const std::optional<QString> output = file.currentOutput(); output && QFileInfo::exists(*output))
        return resizeExportRoot(*output);
    if (QFileInfo::exists(file.path))
        return resizeExportRoot(file.path);
    return std::nullopt;
}

FileListScreen::Config ImageResizeView::makeConfig(ImageResizeViewModel& model, ImageResizeView* screen) {
    Config config;
    config.titleKey = QT_TRID_NOOP("resize_title");
    config.files = [&model] { return model.files(); };

    // Resize rows are not dragged out, so the name says nothing about dragging.
    Column name = imageNameColumn(nullptr);

    // The input's size over the total of everything the job wrote; no savings figure.
    config.columns = {name, inputAndOutputSizeColumn(), statusColumn(), actionsColumn(1)};
    config.actionsColumn = ActionsColumn;
    config.makeActions = [screen](const FileItem& item, QWidget* parent) -> RowActionsView* {
        return new ResizeActionsView(item, [screen](const FileItem& file) { screen->revealInFinder(file); }, parent);
    };

    // Resize rows have no preview: Return or Space shows a finished row's output folder, as its button does.
    config.activateRow = [screen](const FileItem& item) {
        if (item.currentOutput())
            screen->revealInFinder(item);
    };

    Intake intake;
    intake.contentTypes = supportedContentTypes();
    // A file a listed job wrote may be resized again: it stands in the list as a new input.
    intake.skipOutputs = false;
    intake.addFiles = [&model](const QStringList& paths) { model.addFiles(paths); };
    config.intake = intake;
    config.clearAll = [&model](const QList<QUuid>& askedAbout) { model.removeFiles(askedAbout); };
    config.copyFile = [](const FileItem& item) { return copySource(item); };
    config.onAppear = [&model] { model.removeNonExistentFiles(); };
    config.setOutputFolder = [&model](const QString& folder) { model.setOutputFolder(folder); };
    config.outputFolder = [&model] { return model.outputFolder(); };
    config.emptyTitleKey = QT_TRID_NOOP("resize_empty_title");
    config.emptyMessageKey = QT_TRID_NOOP("resize_empty_message");
    return config;
}

ImageResizeView::ImageResizeView(const ScreenContext& context, ScreenDialogs* dialogs, QWidget* parent)
    : FileListScreen(makeConfig(modelFor(context), this), context.preferences, dialogs, parent),
      m_model(modelFor(context)), m_revealer(context.revealer) {
    setObjectName(QStringLiteral("imageResizeView"));
    followImageList(*this, m_model);
    m_panel = new ResizeSettingsPanelView(m_model, [this] { chooseOutputFolder(); });
    setPanel(m_panel);
    refresh();
}

void ImageResizeView::revealInFinder(const FileItem& file) {
    if (const std::optional<QString> output = file.currentOutput())
        m_revealer.reveal(resizeExportRoot(*output));
}

} // namespace kv
