// SPDX-License-Identifier: MIT
#include "screens/images/converter/ImageConverterView.h"

#include "platform/ContentTypes.h"
#include "platform/Localization.h"
#include "platform/images/ImageTypes.h"
#include "screens/images/compare/ConverterPreviewSheet.h"
#include "screens/images/converter/ConverterActionsView.h"
#include "screens/images/converter/ConverterSettingsPanelView.h"
#include "screens/images/converter/FormatBadge.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileIntake.h"
#include "screens/images/common/ImageColumns.h"
#include "screens/images/common/ImageToolWiring.h"
#include "widgets/FileRevealer.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ModelRegistry.h"

namespace kv {

namespace {

enum Column { NameColumn, FormatColumn, SizeColumn, StatusColumn, ActionsColumn };

} // namespace

ImageConverterViewModel& ImageConverterView::modelFor(const ScreenContext& context) {
    if (ImageConverterViewModel* model = context.models.model<ImageConverterViewModel>())
        return *model;
    // An application that registered no converter model still gets exactly one, owned by its registry.
    Preferences& preferences = context.preferences;
    context.models.registerFactory<ImageConverterViewModel>(
        [&preferences] { return std::make_unique<ImageConverterViewModel>(preferences); });
    return *context.models.model<ImageConverterViewModel>();
}

QStringList ImageConverterView::supportedContentTypes() {
    QStringList typesList{types::png, types::jpeg, types::heic, types::tiff};
    // The other four by what the system calls their extension; one it has no type for is left out.
    for (const char* extension : {"webp", "bmp", "svg", "ico"}) {
        const QString type = contentTypeForFileName(QStringLiteral("x.") + QLatin1String(extension));
        if (!type.isEmpty() && type != QLatin1String("public.data"))
            typesList.append(type);
    }
    return typesList;
}

FileListScreen::Config ImageConverterView::makeConfig(ImageConverterViewModel& model, ImageConverterView* screen) {
    Config config;
    config.titleKey = QT_TRID_NOOP("image_converter");
    config.files = [&model] { return model.files(); };

    FileListScreen::Column format;
    format.texts.headerKey = QT_TRID_NOOP("table_column_format");
    // As wide as the widest badge the list shows and the cell's padding either side, so no badge runs into the
    // size column and the name keeps what is left.
    format.texts.cellWidth = &FormatBadgeDelegate::widthFor;
    format.texts.text = [](const FileItem& item) { return FormatBadge::text(item.originalFormat, item.targetFormat); };
    format.delegate = [](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        return new FormatBadgeDelegate([&table](const QModelIndex& index) { return table.entry(index); }, parent);
    };

    config.columns = {imageNameColumn(QT_TRID_NOOP("converter_drag_to_export")), format, inputAndOutputSizeColumn(),
                      statusColumn(), actionsColumn(2)};
    config.actionsColumn = ActionsColumn;
    config.makeActions = [screen](const FileItem& item, QWidget* parent) -> RowActionsView* {
        return new ConverterActionsView(
            item, [screen](const FileItem& file) { screen->showPreview(file); },
            [screen](const FileItem& file) { screen->revealInFinder(file); }, parent);
    };

    // Return or Space on a row does what its eye button does, while that button is enabled.
    config.activateRow = [screen](const FileItem& item) {
        if (item.currentOutput())
            screen->showPreview(item);
    };

    ToolbarButton convertAll;
    convertAll.objectName = QStringLiteral("convertAllButton");
    convertAll.titleKey = QT_TRID_NOOP("converter_convert_all");
    convertAll.symbol = QStringLiteral("arrow.triangle.2.circlepath");
    convertAll.helpKey = QT_TRID_NOOP("converter_convert_all");
    // Enabled through a pass, so the keyboard stays on it: a press while a pass runs is ignored by the model.
    convertAll.needsFiles = true;
    convertAll.action = [screen] { screen->convertAllAction(); };
    config.extraButtons = {convertAll};

    // The model's clear also ends a running pass, puts the progress back to 0 and saves the empty list.
    wireImageWorkflow(config, model, supportedContentTypes());
    config.emptyTitleKey = QT_TRID_NOOP("converter_empty_title");
    config.emptyMessageKey = QT_TRID_NOOP("converter_empty_message");
    return config;
}

ImageConverterView::ImageConverterView(const ScreenContext& context, ScreenDialogs* dialogs, QWidget* parent)
    : FileListScreen(makeConfig(modelFor(context), this), context.preferences, dialogs, parent),
      m_model(modelFor(context)), m_revealer(context.revealer) {
    setObjectName(QStringLiteral("imageConverterView"));
    followImageList(*this, m_model);
    m_panel = new ConverterSettingsPanelView(m_model, [this] { chooseOutputFolder(); });
    setPanel(m_panel);
    refresh();
}

void ImageConverterView::convertAllAction() {
    // The model runs the pass on the main thread, entry after entry; the screen does not wait for it.
    m_model.convertAll();
}

void ImageConverterView::showPreview(const FileItem& file) {
    previewWindows().show(new ConverterPreviewSheet(file, &m_model), L("preview_title"), true, 800, 600);
}

void ImageConverterView::revealInFinder(const FileItem& file) {
    // Only outputs are shown; the input is never revealed.
    if (const std::optional<QString> output = file.currentOutput())
        m_revealer.reveal(*output);
}

} // namespace kv
