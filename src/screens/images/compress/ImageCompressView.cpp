// SPDX-License-Identifier: MIT
#include "screens/images/compress/ImageCompressView.h"

#include "platform/ByteCountFormat.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/images/ImageTypes.h"
#include "screens/images/compare/CompressPreviewSheet.h"
#include "screens/images/compress/CompressActionsView.h"
#include "screens/images/compress/CompressSettingsPanelView.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileIntake.h"
#include "screens/images/common/ImageColumns.h"
#include "screens/images/common/ImageToolWiring.h"
#include "widgets/Appearance.h"
#include "widgets/FileRevealer.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ModelRegistry.h"

namespace kv {

namespace {

enum Column { NameColumn, SizeColumn, StatusColumn, ActionsColumn };

} // namespace

ImageCompressViewModel& ImageCompressView::modelFor(const ScreenContext& context) {
    if (ImageCompressViewModel* model = context.models.model<ImageCompressViewModel>())
        return *model;
    // An application that registered no compress model still gets exactly one, owned by its registry.
    Preferences& preferences = context.preferences;
    context.models.registerFactory<ImageCompressViewModel>(
        [&preferences] { return std::make_unique<ImageCompressViewModel>(preferences); });
    return *context.models.model<ImageCompressViewModel>();
}

QStringList ImageCompressView::supportedContentTypes() {
    return {types::png, types::jpeg, types::heic, types::heif, types::webp};
}

FileListScreen::Config ImageCompressView::makeConfig(ImageCompressViewModel& model, ImageCompressView* screen) {
    Config config;
    config.titleKey = QT_TRID_NOOP("image_compress");
    config.files = [&model] { return model.files(); };

    // The input's size over what the output saves.
    const TwoLineCellDelegate::DetailLook savings{QStringLiteral("arrow.down.circle.fill"),
                                                  [] { return colors::green(); }};
    Column size;
    size.texts.headerKey = QT_TRID_NOOP("table_column_size");
    size.texts.text = [](const FileItem& item) { return formatByteCount(item.size); };
    size.texts.detail = [](const FileItem& item) {
        return item.outputSize ? ImageCompressViewModel::savingsText(item.size, *item.outputSize) : QString();
    };
    size.texts.cellWidth = [savings, texts = size.texts](const FileItem& item) {
        return TwoLineCellDelegate::widthFor({texts.text(item)}, {texts.detail(item)}, savings);
    };
    size.texts.toolTip = [](const FileItem& item) {
        // A copy of the original is never larger than it, and a compressed file as large is as good as never: a
        // larger result is a compressed file written because the original could not be kept as it reads.
        const bool keptOriginal =
            item.currentOutput() && item.size > 0 && item.outputSize && *item.outputSize == item.size;
        return keptOriginal ? L("compress_kept_original") : QString();
    };
    size.delegate = [savings](const FileTableModel&, QObject* parent) -> QAbstractItemDelegate* {
        return new TwoLineCellDelegate(savings, parent);
    };

    config.columns = {imageNameColumn(QT_TRID_NOOP("action_drag_to_export")), size, statusColumn(), actionsColumn(2)};
    config.actionsColumn = ActionsColumn;
    config.makeActions = [screen](const FileItem& item, QWidget* parent) -> RowActionsView* {
        return new CompressActionsView(
            item, [screen](const FileItem& file) { screen->previewTapped(file); },
            [screen](const FileItem& file) { screen->revealInFinder(file); }, parent);
    };

    // Return or Space on a row does what its eye button does, while that button is enabled.
    config.activateRow = [screen](const FileItem& item) {
        if (item.currentOutput())
            screen->previewTapped(item);
    };
    wireImageWorkflow(config, model, supportedContentTypes());
    config.emptyTitleKey = QT_TRID_NOOP("compress_empty_title");
    config.emptyMessageKey = QT_TRID_NOOP("compress_empty_message");
    return config;
}

ImageCompressView::ImageCompressView(const ScreenContext& context, ScreenDialogs* dialogs, QWidget* parent)
    : FileListScreen(makeConfig(modelFor(context), this), context.preferences, dialogs, parent),
      m_model(modelFor(context)), m_revealer(context.revealer) {
    setObjectName(QStringLiteral("imageCompressView"));
    followImageList(*this, m_model);
    m_panel = new CompressSettingsPanelView(m_model, [this] { chooseOutputFolder(); });
    setPanel(m_panel);
    refresh();
}

void ImageCompressView::previewTapped(const FileItem& file) {
    log::typed(log::Marker::Step, "ImageCompressView", QStringLiteral("Preview button tapped for file: ") + file.name);
    showPreview(file);
}

void ImageCompressView::showPreview(const FileItem& file) {
    previewWindows().show(new CompressPreviewSheet(file, &m_model), L("preview_title"), true, 800, 600);
}

void ImageCompressView::revealInFinder(const FileItem& file) {
    // Only outputs are shown; the input is never revealed.
    if (const std::optional<QString> output = file.currentOutput())
        m_revealer.reveal(*output);
}

} // namespace kv
