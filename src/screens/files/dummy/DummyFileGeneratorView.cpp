// SPDX-License-Identifier: MIT
#include "screens/files/dummy/DummyFileGeneratorView.h"

#include "dummy/DummyFileViewModel.h"
#include "platform/ByteCountFormat.h"
#include "platform/Localization.h"
#include "schema/SchemaLibrary.h"
#include "screens/files/dummy/DummyPreviewSheet.h"
#include "screens/files/dummy/DummySettingsPanelView.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/ListFollower.h"
#include "screens/frame/RowActionButtons.h"
#include "screens/images/common/ImageColumns.h"
#include "widgets/Appearance.h"
#include "widgets/FileRevealer.h"
#include "workflows/ModelRegistry.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QScrollArea>
#include <QStyle>

namespace kv {
namespace {

bool isImageName(const QString& name) {
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".jpg"))
           || lower.endsWith(QLatin1String(".jpeg"));
}

bool isCompleted(const FileItem& file) { return file.status.kind() == ProcessingStatus::Kind::Completed; }

// Holds the settings panel and lets it scroll when the window is shorter than the panel, so that no control
// is ever cut off. Room for the scroll bar is kept beside the panel, so the panel never changes width.
class PanelScroller final : public QScrollArea {
public:
    PanelScroller(QWidget* panel, QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("panelScroller"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus); // a click on the panel leaves the keyboard where it was
        setBackgroundRole(QPalette::Base);
        viewport()->setBackgroundRole(QPalette::Base);
        setWidget(panel);
        setFixedWidth(panel->sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    QSize sizeHint() const override { return {maximumWidth(), widget()->sizeHint().height()}; }
};

// Under the rows while a batch runs: which file of how many is being made, and a bar of the whole.
class BatchProgressFooter final : public QWidget {
public:
    explicit BatchProgressFooter(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("batchProgress"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("batchProgressText"));
        m_text->setFont(textStyles::caption());
        m_bar = new QProgressBar(this);
        m_bar->setTextVisible(false);
        m_bar->setFixedHeight(6);
        row->addWidget(m_text);
        row->addWidget(m_bar, 1);
        hide();
    }

    void show(const DummyFileViewModel::BatchProgress& progress) {
        const QLocale locale;
        const std::int64_t current = std::min(progress.done + 1, progress.total);
        m_text->setText(L("dummy_batch_progress")
                            .arg(locale.toString(qlonglong(current)), locale.toString(qlonglong(progress.total))));
        // The bar counts in parts of a thousand, so any count fits its integer range.
        m_bar->setRange(0, 1000);
        m_bar->setValue(progress.total > 0 ? int(progress.done * 1000 / progress.total) : 0);
        setVisible(true);
    }
    QString text() const { return m_text->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(colors::withOpacity(palette().color(QPalette::WindowText), 0.14));
        painter.drawLine(0, 0, width(), 0);
    }

private:
    QLabel* m_text;
    QProgressBar* m_bar;
};

} // namespace

QString DummyFileGeneratorView::nameSymbol(const FileItem& file) {
    return isImageName(file.name) ? QStringLiteral("photo.fill") : QStringLiteral("doc.text.fill");
}

QString DummyFileGeneratorView::clearAllMessage(int fileCount) {
    if (fileCount <= 0)
        return L("dummy_clear_all_confirmation_message_none");
    if (fileCount == 1)
        return L("dummy_clear_all_confirmation_message_one");
    return L("dummy_clear_all_confirmation_message").arg(QLocale().toString(fileCount));
}

bool DummyFileGeneratorView::offersPreview(const FileItem& file) {
    return isImageName(file.name) && isCompleted(file) && file.outputPath.has_value();
}

std::optional<QString> DummyFileGeneratorView::dragFile(const FileItem& file) {
    if (!isCompleted(file) || !file.outputPath || !QFileInfo(*file.outputPath).isFile())
        return std::nullopt;
    return file.outputPath;
}

DummyFileViewModel& DummyFileGeneratorView::modelFor(const ScreenContext& context) {
    if (DummyFileViewModel* model = context.models.model<DummyFileViewModel>())
        return *model;
    // An application that registered no dummy model still gets exactly one, owned by its registry.
    Preferences& preferences = context.preferences;
    context.models.registerFactory<DummyFileViewModel>([&preferences] {
        return std::make_unique<DummyFileViewModel>(preferences, std::make_shared<SchemaLibrary>(preferences),
                                                    makeDummyFileJobService());
    });
    return *context.models.model<DummyFileViewModel>();
}

FileListScreen::Config DummyFileGeneratorView::makeConfig(DummyFileViewModel& model, DummyFileGeneratorView* screen) {
    Config config;
    config.titleKey = QT_TRID_NOOP("dummy_file_generator");
    config.files = [&model] { return model.files(); };

    Column name;
    name.texts.headerKey = QT_TRID_NOOP("table_column_name");
    name.texts.idealWidth = 220;
    name.texts.text = [](const FileItem& item) { return item.name; };
    // The whole name, which a narrow column may shorten; only a finished file that is still there can be
    // dragged out, and only then does the row say so.
    name.texts.toolTip = [](const FileItem& item) {
        return dragFile(item) ? item.name + QLatin1Char('\n') + L("dummy_drag_to_export") : item.name;
    };
    name.delegate = [](const FileTableModel& table, QObject* parent) -> QAbstractItemDelegate* {
        return new NameCellDelegate(table, &DummyFileGeneratorView::nameSymbol, parent);
    };

    Column size;
    size.texts.headerKey = QT_TRID_NOOP("table_column_size");
    size.texts.text = [](const FileItem& item) { return formatByteCount(item.outputSize.value_or(item.size)); };
    size.texts.cellWidth = [text = size.texts.text](const FileItem& item) {
        return TwoLineCellDelegate::widthFor({text(item)});
    };
    size.delegate = [](const FileTableModel&, QObject* parent) -> QAbstractItemDelegate* {
        return new TwoLineCellDelegate({}, parent);
    };

    config.columns = {name, size, statusColumn(), actionsColumn(2)};
    config.actionsColumn = ActionsColumn;
    config.makeActions = [screen](const FileItem& item, QWidget* parent) -> RowActionsView* {
        auto* view = new RowActionButtons(
            item,
            {
                {QStringLiteral("previewButton"), QStringLiteral("eye"), QT_TRID_NOOP("action_preview"),
                 &DummyFileGeneratorView::offersPreview, true,
                 [screen](const FileItem& file) { screen->showPreview(file); }},
                {QStringLiteral("revealButton"), QStringLiteral("folder"), QT_TRID_NOOP("action_reveal_in_finder"),
                 [](const FileItem& file) { return file.outputPath.has_value(); }, true,
                 [screen](const FileItem& file) { screen->revealInFinder(file); }},
            },
            parent);
        view->setObjectName(QStringLiteral("dummyActions"));
        return view;
    };

    // Return or Space on a row does what its eye button does, while it has one.
    config.activateRow = [screen](const FileItem& item) {
        if (offersPreview(item))
            screen->showPreview(item);
    };

    ToolbarButton generate;
    generate.objectName = QStringLiteral("generateAction");
    generate.titleKey = QT_TRID_NOOP("dummy_generate");
    generate.symbol = QStringLiteral("sparkles");
    generate.helpKey = QT_TRID_NOOP("dummy_generate_tooltip");
    generate.enabledWhen = [&model] { return !model.isGenerating(); };
    generate.action = [screen] { screen->generate(); };
    config.extraButtons = {generate};

    // Clearing deletes files, so it waits until the batch that writes them has ended; and it deletes only the
    // files its question counted, never one generated since from another window.
    config.clearAll = [&model](const QList<QUuid>& askedAbout) { model.deleteFiles(askedAbout); };
    config.clearAllEnabledWhen = [&model] { return !model.isGenerating(); };
    config.clearAllHelpKey = QT_TRID_NOOP("dummy_clear_all_tooltip");
    config.clearAllMessage = [&model] { return clearAllMessage(model.deletableFileCount()); };
    config.dragFile = &DummyFileGeneratorView::dragFile;
    config.onAppear = [&model] { model.removeNonExistentFiles(); };
    config.setOutputFolder = [&model](const QString& folder) { model.setOutputFolder(folder); };
    config.outputFolder = [&model] { return model.outputFolder(); };
    config.emptyStateWithoutIntake = true;
    config.emptySymbol = QStringLiteral("sparkles");
    config.emptyTitleKey = QT_TRID_NOOP("dummy_empty_title");
    config.emptyMessageKey = QT_TRID_NOOP("dummy_empty_message");
    return config;
}

DummyFileGeneratorView::DummyFileGeneratorView(const ScreenContext& context, ScreenDialogs* dialogs, QWidget* parent)
    : FileListScreen(makeConfig(modelFor(context), this), context.preferences, dialogs, parent),
      m_model(modelFor(context)), m_revealer(context.revealer), m_clock(context.clock), m_pacer(context.clock),
      m_follow(context.clock) {
    setObjectName(QStringLiteral("dummyFileGeneratorView"));
    // Each change reaches the table as the rows it touched, so a finished file costs the same beside ten listed
    // files as beside ten thousand; while a batch runs, at the pace the window is drawn.
    m_follower = new ListFollower(m_model.fileList(), *this, m_clock, this);
    connect(&m_model, &DummyFileViewModel::isGeneratingChanged, this, &FileListScreen::updateActions);
    connect(&m_model, &DummyFileViewModel::isGeneratingChanged, this, [this] {
        if (m_model.isGenerating() && isVisible() && m_drawingInterval > 0) {
            m_pacer.start(window(), m_drawingInterval);
            m_follower->setPace(m_drawingInterval);
        } else {
            m_follower->setPace(0);
            m_pacer.stop();
        }
    });
    m_panel = new DummySettingsPanelView(m_model, [this] { chooseOutputFolder(); });
    setPanel(new PanelScroller(m_panel, this));
    m_progress = new BatchProgressFooter(this);
    setFooter(m_progress);
    connect(&m_model, &DummyFileViewModel::batchProgressChanged, this, &DummyFileGeneratorView::updateProgress);
    followBatch();
    refresh();
    updateProgress();
}

void DummyFileGeneratorView::followBatch() {
    // The file being written is the newest row. It is kept in view while the batch runs, unless the person
    // scrolls away from the end of the list; scrolling back to the end follows the batch again.
    QScrollBar* scroll = table()->verticalScrollBar();
    connect(&m_model, &DummyFileViewModel::isGeneratingChanged, this, [this] {
        if (m_model.isGenerating())
            m_following = true;
    });
    connect(scroll, &QScrollBar::valueChanged, this, [this, scroll](int value) {
        if (!m_scrollingToRun && m_model.isGenerating())
            m_following = value >= scroll->maximum() - table()->verticalHeader()->defaultSectionSize() / 2;
    });
    // Scrolling moves the whole table, so the list follows at the pace the window is drawn, not once per file;
    // the last file of a batch is brought into view at once.
    const auto followNow = [this] {
        if (!m_following || tableModel().rowCount() == 0)
            return;
        m_scrollingToRun = true;
        table()->scrollTo(tableModel().index(tableModel().rowCount() - 1, 0), QAbstractItemView::PositionAtBottom);
        m_scrollingToRun = false;
        m_lastFollowed = m_clock.now();
    };
    connect(&m_follow, &PaceTimer::timeout, this, followNow);
    connect(&tableModel(), &QAbstractItemModel::rowsInserted, this, [this, followNow] {
        if (!m_model.isGenerating() || !m_following || m_follow.isActive())
            return;
        if (!m_lastFollowed || m_clock.now() - *m_lastFollowed >= m_drawingInterval)
            followNow();
        else
            m_follow.start(m_drawingInterval);
    });
    connect(&m_model, &DummyFileViewModel::isGeneratingChanged, this, [this, followNow] {
        if (m_model.isGenerating())
            return;
        m_follow.stop();
        followNow();
    });
}

void DummyFileGeneratorView::updateProgress() {
    auto* footer = static_cast<BatchProgressFooter*>(m_progress);
    if (const std::optional<DummyFileViewModel::BatchProgress> progress = m_model.batchProgress())
        footer->show(*progress);
    else
        footer->hide();
}

QString DummyFileGeneratorView::progressText() const {
    return m_progress->isHidden() ? QString() : static_cast<const BatchProgressFooter*>(m_progress)->text();
}

void DummyFileGeneratorView::generate() {
    // The batch reports through its entries; the button comes back when it ends.
    m_model.generateFiles();
}

void DummyFileGeneratorView::showPreview(const FileItem& file) {
    previewWindows().show(new DummyPreviewSheet(file, &m_model), L("preview_title"), true, 800, 600);
}

void DummyFileGeneratorView::revealInFinder(const FileItem& file) {
    if (file.outputPath)
        m_revealer.reveal(*file.outputPath);
}

} // namespace kv
