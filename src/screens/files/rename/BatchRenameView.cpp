// SPDX-License-Identifier: MIT
#include "screens/files/rename/BatchRenameView.h"

#include "engine/OutputLocations.h"
#include "platform/Localization.h"
#include "rename/BatchRenameService.h"
#include "rename/BatchRenameViewModel.h"
#include "screens/files/rename/MetadataDialogView.h"
#include "screens/files/rename/RenamePreviewSheet.h"
#include "screens/files/rename/RenameSettingsPanelView.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/RowActionButtons.h"
#include "widgets/Appearance.h"
#include "widgets/FileRevealer.h"
#include "widgets/StatusBadge.h"
#include "widgets/SymbolIcons.h"
#include "workflows/ModelRegistry.h"

#include <QAbstractItemView>
#include <QPainter>

namespace kv {
namespace {

constexpr int kHorizontalPadding = 8;

QString newNameFor(const BatchRenameViewModel& model, const FileItem& file) {
    if (const std::optional<QString> name = model.previewName(file.id))
        return *name;
    return L("\u2014");
}

bool collides(const BatchRenameViewModel& model, const FileItem& file) {
    const std::optional<QString> name = model.previewName(file.id);
    return name && model.duplicateNames().contains(*name);
}

// The new-name cell: the name, in red with a warning symbol after it when another file would get it too.
class NewNameCellDelegate : public QStyledItemDelegate {
public:
    using DuplicateOf = std::function<bool(const QModelIndex&)>;
    NewNameCellDelegate(DuplicateOf duplicate, QObject* parent)
        : QStyledItemDelegate(parent), m_duplicate(std::move(duplicate)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintCellBackground(painter, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool duplicate = m_duplicate(index);
        const bool missing = !index.data(FileTableModel::DetailRole).toString().isEmpty();
        painter->save();
        QRect content = option.rect.adjusted(kHorizontalPadding, kCellVerticalPadding, -kHorizontalPadding,
                                             -kCellVerticalPadding);
        const QFont font = textStyles::body();
        painter->setFont(font);
        QColor colour = option.palette.color(QPalette::Text);
        if (duplicate)
            colour = colors::red();
        else if (missing)
            colour = colors::secondary();
        painter->setPen(colour);
        const QFontMetrics metrics(font);
        int iconSide = 0;
        if (duplicate) {
            iconSide = QFontMetrics(textStyles::caption2()).height();
            content.setRight(content.right() - iconSide - 6);
        }
        const QString shown = metrics.elidedText(text, Qt::ElideMiddle, content.width());
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (duplicate) {
            const int x = content.left() + metrics.horizontalAdvance(shown) + 6;
            const QRect iconRect(x, content.center().y() - iconSide / 2 + 1, iconSide, iconSide);
            SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill"), colors::red()).paint(painter, iconRect);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(textStyles::body());
        return {metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kHorizontalPadding + 20,
                std::max(option.rect.height(), metrics.height() + 2 * kCellVerticalPadding)};
    }

private:
    DuplicateOf m_duplicate;
};

} // namespace

BatchRenameViewModel& BatchRenameView::modelFor(const ScreenContext& context) {
    if (BatchRenameViewModel* model = context.models.model<BatchRenameViewModel>())
        return *model;
    // An application that registered no rename model still gets exactly one, owned by its registry.
    Preferences& preferences = context.preferences;
    context.models.registerFactory<BatchRenameViewModel>([&preferences] {
        return std::make_unique<BatchRenameViewModel>(preferences, std::make_shared<const BatchRenameService>());
    });
    return *context.models.model<BatchRenameViewModel>();
}

FileListScreen::Config BatchRenameView::makeConfig(BatchRenameViewModel& model, BatchRenameView* screen) {
    Config config;
    config.titleKey = QT_TRID_NOOP("batch_rename");
    config.files = [&model] { return model.files(); };

    Column name;
    name.texts.headerKey = QT_TRID_NOOP("table_column_name");
    name.texts.idealWidth = 220;
    name.texts.text = [](const FileItem& item) { return item.name; };
    name.texts.toolTip = [](const FileItem& item) { return item.name; };
    name.delegate = [](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        return new NameCellDelegate(table, [](const FileItem& item) { return fileIconName(item.path); }, parent);
    };

    Column newName;
    newName.texts.headerKey = QT_TRID_NOOP("rename_preview_new_name");
    newName.texts.idealWidth = 220;
    newName.texts.text = [&model](const FileItem& item) { return newNameFor(model, item); };
    // A marker for the delegate: the entry has no new name (the dash is shown).
    newName.texts.detail = [&model](const FileItem& item) {
        return model.previewName(item.id) ? QString() : QStringLiteral("-");
    };
    newName.texts.toolTip = [&model](const FileItem& item) {
        return collides(model, item) ? L("rename_duplicate_warning") : QString();
    };
    newName.delegate = [&model](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        return new NewNameCellDelegate(
            [&model, &table](const QModelIndex& index) {
                const FileItem* item = table.entry(index);
                return item && collides(model, *item);
            },
            parent);
    };

    Column status;
    status.texts.headerKey = QT_TRID_NOOP("table_column_status");
    status.texts.idealWidth = 130;
    status.texts.text = [](const FileItem& item) { return L(statusBadgeLook(item.status.kind()).labelKey); };
    status.delegate = [](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        return new StatusBadgeDelegate(
            [&table](const QModelIndex& index) -> std::optional<ProcessingStatus> {
                if (const FileItem* item = table.entry(index))
                    return item->status;
                return std::nullopt;
            },
            parent);
    };

    Column actions;
    actions.texts.headerKey = QT_TRID_NOOP("table_column_actions");
    actions.texts.idealWidth = 90;

    config.columns = {name, newName, status, actions};
    config.actionsColumn = ActionsColumn;
    config.makeActions = [screen](const FileItem& item, QWidget* parent) -> RowActionsView* {
        auto* view = new RowActionButtons(
            item,
            {
                {QStringLiteral("previewButton"), QStringLiteral("eye"), QT_TRID_NOOP("action_preview"), {}, false,
                 [screen](const FileItem& file) { screen->showPreview(file); }},
                {QStringLiteral("revealButton"), QStringLiteral("folder"), QT_TRID_NOOP("action_reveal_in_finder"), {},
                 false, [screen](const FileItem& file) { screen->revealInFinder(file); }},
            },
            parent);
        view->setObjectName(QStringLiteral("renameActions"));
        return view;
    };

    // Every kind of file, duplicates included; nothing here is an output of another entry.
    Intake intake;
    intake.skipOutputs = false;
    intake.addFiles = [&model](const QStringList& paths) {
        QList<QUrl> urls;
        urls.reserve(paths.size());
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        model.addFiles(urls);
    };
    config.intake = intake;

    ToolbarButton renameAll;
    renameAll.objectName = QStringLiteral("renameAllButton");
    renameAll.titleKey = QT_TRID_NOOP("rename_rename_all");
    renameAll.symbol = QStringLiteral("textformat");
    renameAll.helpKey = QT_TRID_NOOP("rename_rename_all_tooltip");
    renameAll.needsFiles = true;
    renameAll.action = [screen] { screen->renameAll(); };
    config.extraButtons = {renameAll};

    config.clearAll = [&model] { model.clearAll(); };
    config.copyMenu = false;
    config.onAppear = [&model] { model.removeNonExistentFiles(); };
    config.emptyTitleKey = QT_TRID_NOOP("rename_empty_title");
    config.emptyMessageKey = QT_TRID_NOOP("rename_empty_message");
    return config;
}

BatchRenameView::BatchRenameView(const ScreenContext& context, ScreenDialogs* dialogs, QWidget* parent)
    : FileListScreen(makeConfig(modelFor(context), this), context.preferences, dialogs, parent),
      m_model(modelFor(context)), m_revealer(context.revealer) {
    setObjectName(QStringLiteral("batchRenameView"));
    connect(&m_model, &BatchRenameViewModel::filesChanged, this, &FileListScreen::refresh);
    connect(&m_model, &BatchRenameViewModel::fileUpdated, this, &FileListScreen::refresh);
    // New names change with every setting; the cells read them live, so a repaint shows them.
    auto repaint = [this] {
        if (table())
            table()->viewport()->update();
    };
    connect(&m_model, &BatchRenameViewModel::previewNamesChanged, this, repaint);
    connect(&m_model, &BatchRenameViewModel::duplicateNamesChanged, this, repaint);
    m_panel = new RenameSettingsPanelView(m_model, [this] { showPlaceholders(); });
    setPanel(m_panel);
    refresh();
}

QString BatchRenameView::newNameText(const FileItem& file) const { return newNameFor(m_model, file); }

bool BatchRenameView::isDuplicate(const FileItem& file) const { return collides(m_model, file); }

void BatchRenameView::renameAll() {
    // The run reports through the entries' states; the button returns at once.
    m_model.renameAll();
}

void BatchRenameView::showPreview(const FileItem& file) {
    m_previews.show(new RenamePreviewSheet(file, m_model), L("rename_preview_title"), true, 600, 400);
}

void BatchRenameView::revealInFinder(const FileItem& file) { m_revealer.reveal(file.path); }

void BatchRenameView::showPlaceholders() {
    m_previews.show(new MetadataDialogView(m_model), L("rename_template_placeholders_dialog_title"), true, 700, 500);
}

} // namespace kv
