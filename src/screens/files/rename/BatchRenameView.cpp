// SPDX-License-Identifier: MIT
#include "screens/files/rename/BatchRenameView.h"

#include "engine/OutputLocations.h"
#include "platform/Localization.h"
#include "rename/BatchRenameService.h"
#include "rename/BatchRenameViewModel.h"
#include "rename/NativePath.h"
#include "screens/files/rename/MetadataDialogView.h"
#include "screens/files/rename/RenameCells.h"
#include "screens/files/rename/RenamePreviewSheet.h"
#include "screens/files/rename/RenameSettingsPanelView.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/RowActionButtons.h"
#include "screens/images/common/ImageColumns.h"
#include "widgets/Appearance.h"
#include "widgets/FileRevealer.h"
#include "widgets/SymbolIcons.h"
#include "workflows/ModelRegistry.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTimer>

namespace kv {
namespace {

// Up to this many rows, each row is as tall as its names need; longer lists keep one line per row (laying out
// every row would cost more than a glance at a huge list is worth).
constexpr int kGrowingRowsLimit = 1500;

QString newNameFor(const BatchRenameViewModel& model, const FileItem& file) {
    if (const std::optional<QString> name = model.previewName(file.id))
        return shownName(*name);
    return L("\u2014");
}

bool collides(const BatchRenameViewModel& model, const FileItem& file) {
    const std::optional<QString> name = model.previewName(file.id);
    return name && model.duplicateNames().contains(*name);
}

// A new name flagged: another file would get it too, or no file can take it as it stands.
bool flagged(const BatchRenameViewModel& model, const FileItem& file) {
    return collides(model, file) || !model.newNameProblem(file.id).isEmpty();
}

QHeaderView& headerOf(QObject* table) { return *static_cast<QTableView*>(table)->horizontalHeader(); }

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
    name.texts.text = [](const FileItem& item) { return shownName(item.name); };
    // The symbol takes its room from this column only: both names get as much room for their lines.
    name.texts.besideText = renameui::WrappedNameDelegate::leadingSymbolWidth();
    name.delegate = [](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        renameui::WrappedNameDelegate::Look look;
        look.leadingSymbol = [&table](const QModelIndex& index) {
            const FileItem* item = table.entry(index);
            return item ? fileIconName(item->path) : QString();
        };
        return new renameui::WrappedNameDelegate(headerOf(parent), look, parent);
    };

    Column newName;
    newName.texts.headerKey = QT_TRID_NOOP("rename_preview_new_name");
    newName.texts.sharesNameRoom = true;
    newName.texts.text = [&model](const FileItem& item) { return newNameFor(model, item); };
    newName.texts.toolTip = [&model](const FileItem& item) {
        if (QString problem = model.newNameProblem(item.id); !problem.isEmpty())
            return problem;
        return collides(model, item) ? L("rename_duplicate_warning") : QString();
    };
    newName.delegate = [&model](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        renameui::WrappedNameDelegate::Look look;
        look.warning = [&model, &table](const QModelIndex& index) {
            const FileItem* item = table.entry(index);
            return item && flagged(model, *item);
        };
        look.colour = [&model, &table](const QModelIndex& index, const QColor& normal) {
            const FileItem* item = table.entry(index);
            if (item && flagged(model, *item))
                return colors::red();
            return item && !model.previewName(item->id) ? colors::secondary() : normal;
        };
        return new renameui::WrappedNameDelegate(headerOf(parent), look, parent);
    };

    // The state and the buttons as wide as they need: the names share the rest.
    config.columns = {name, newName, statusColumn(), actionsColumn(2)};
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
    // Return or Space on the current row opens its preview, as its eye button does; a failed row's preview
    // says why it failed.
    config.activateRow = [screen](const FileItem& item) { screen->showPreview(item); };
    config.showFailure = config.activateRow;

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
    // A folder comes in the same way by drop and by paste, and a name keeps its bytes.
    intake.addUrls = [&model](const QList<QUrl>& urls) { model.addFiles(urls); };
    config.intake = intake;

    ToolbarButton renameAll;
    renameAll.objectName = QStringLiteral("renameAllButton");
    renameAll.titleKey = QT_TRID_NOOP("rename_rename_all");
    renameAll.symbol = QStringLiteral("textformat");
    renameAll.helpKey = QT_TRID_NOOP("rename_rename_all_tooltip");
    renameAll.needsFiles = true;
    renameAll.action = [screen] { screen->renameAll(); };
    config.extraButtons = {renameAll};

    // Only the entries the question was about leave the list (another window may have added more meanwhile);
    // no file on disk is touched.
    config.clearAll = [&model](const QList<QUuid>& askedAbout) { model.removeFiles(askedAbout); };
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
    setUpTable();
    connect(&m_model, &BatchRenameViewModel::filesChanged, this, &FileListScreen::refresh);
    connect(&m_model, &BatchRenameViewModel::fileUpdated, this, &FileListScreen::refresh);
    // New names change with every setting; the cells read them live, so a repaint shows them, and the rows
    // take the height their names now need.
    auto repaint = [this] {
        table()->viewport()->update();
        scheduleRowHeights();
    };
    connect(&m_model, &BatchRenameViewModel::previewNamesChanged, this, repaint);
    connect(&m_model, &BatchRenameViewModel::duplicateNamesChanged, this, repaint);
    connect(&m_model, &BatchRenameViewModel::unusableNamesChanged, this, repaint);
    connect(&m_model, &BatchRenameViewModel::filesChanged, this, &BatchRenameView::scheduleRowHeights);
    connect(&m_model, &BatchRenameViewModel::fileUpdated, this, &BatchRenameView::scheduleRowHeights);
    m_panel = new RenameSettingsPanelView(m_model, [this] { showPlaceholders(); });
    setPanel(m_panel);
    refresh();
}

void BatchRenameView::setUpTable() {
    m_rowHeights = new QTimer(this);
    m_rowHeights->setSingleShot(true);
    m_rowHeights->setInterval(0);
    connect(m_rowHeights, &QTimer::timeout, this, &BatchRenameView::updateRowHeights);

    FileTableView* view = table();
    // Names wrap rather than run out of sight sideways; a column that changes width changes the rows' heights.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, &BatchRenameView::scheduleRowHeights);

    // A click on the list takes the keyboard, as in the other tools: Ctrl+V then adds the files on the
    // clipboard instead of pasting their paths into the field edited before.
    view->setFocusPolicy(Qt::StrongFocus);
    view->setTabKeyNavigation(false);
}

void BatchRenameView::scheduleRowHeights() { m_rowHeights->start(); }

void BatchRenameView::updateRowHeights() {
    FileTableView* view = table();
    if (view->model()->rowCount() > kGrowingRowsLimit)
        return;
    view->resizeRowsToContents();
}

QString BatchRenameView::newNameText(const FileItem& file) const { return newNameFor(m_model, file); }

bool BatchRenameView::isDuplicate(const FileItem& file) const { return collides(m_model, file); }

void BatchRenameView::renameAll() {
    // A start number or padding out of range makes no names: the keyboard goes to the field that says why,
    // with the panel shown.
    if (m_model.numberProblems().any()) {
        if (!isPanelShown())
            togglePanel();
        m_panel->focusNumberProblem();
        return;
    }
    // The run reports through the entries' states; the button returns at once.
    m_model.renameAll();
}

void BatchRenameView::showPreview(const FileItem& file) {
    previewWindows().show(new RenamePreviewSheet(file, m_model), L("rename_preview_title"), true, 600, 400);
}

void BatchRenameView::revealInFinder(const FileItem& file) { m_revealer.reveal(file.path); }

void BatchRenameView::showPlaceholders() {
    previewWindows().show(new MetadataDialogView(m_model), L("rename_template_placeholders_dialog_title"), true,
                          700, 500);
}

} // namespace kv
