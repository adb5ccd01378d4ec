// SPDX-License-Identifier: MIT
#include "screens/frame/FileListScreen.h"

#include "engine/OutputLocations.h"
#include "platform/Localization.h"
#include "screens/frame/FailureReasonView.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileIntake.h"
#include "screens/frame/PanelVisibility.h"
#include "screens/frame/ScreenDialogs.h"
#include "widgets/Appearance.h"
#include "widgets/ControlInput.h"
#include "widgets/FocusOrder.h"
#include "widgets/PasteFilesModifier.h"
#include "widgets/ScreenHeader.h"
#include "widgets/SymbolIcons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace kv {
namespace {

// Holds the settings panel at its own width and draws the divider at its leading edge. Its maximum width
// is what the show/hide animation changes, so the panel slides instead of squeezing its controls.
class PanelHost final : public QWidget {
public:
    explicit PanelHost(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("panelHost"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(1, 0, 0, 0);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(colors::withOpacity(palette().color(QPalette::WindowText), 0.14));
        painter.drawLine(0, 0, 0, height());
    }
};

} // namespace

FileListScreen::FileListScreen(Config config, Preferences& preferences, ScreenDialogs* dialogs, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_preferences(preferences) {
    installControlInput();
    if (!dialogs) {
        m_ownDialogs = std::make_unique<DesktopScreenDialogs>();
        dialogs = m_ownDialogs.get();
    }
    m_dialogs = dialogs;

    std::vector<FileColumnTexts> texts;
    for (const Column& column : m_config.columns)
        texts.push_back(column.texts);
    m_model = std::make_unique<FileTableModel>(m_config.files, std::move(texts));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new ScreenHeader(L(m_config.titleKey), this);
    column->addWidget(m_header);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);

    FileTableView::Behaviour behaviour;
    if (m_config.copyMenu)
        behaviour.copy = [this](const FileItem& item) { copyToClipboard(item); };
    behaviour.dragFile = m_config.dragFile;
    behaviour.actionsColumn = m_config.actionsColumn;
    behaviour.makeActions = m_config.makeActions;
    behaviour.activate = m_config.activateRow;
    behaviour.explainFailure = [this](const FileItem& item) { showFailure(item); };
    const bool emptyState = m_config.intake || m_config.emptyStateWithoutIntake;
    behaviour.emptySymbol = emptyState ? m_config.emptySymbol : QString();
    if (emptyState && m_config.emptyTitleKey) {
        behaviour.emptyTitle = L(m_config.emptyTitleKey);
        behaviour.emptyMessage = L(m_config.emptyMessageKey);
    }
    m_table = new FileTableView(*m_model, std::move(behaviour), this);
    for (int i = 0; i < int(m_config.columns.size()); ++i) {
        if (m_config.columns[std::size_t(i)].delegate)
            m_table->setItemDelegateForColumn(i, m_config.columns[std::size_t(i)].delegate(*m_model, m_table));
    }
    // A question about entries that have all gone (cleared from another window) has nothing left to ask. Looked
    // at once the table has taken in the whole change.
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this, &FileListScreen::withdrawMootClearAll,
            Qt::QueuedConnection);
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &FileListScreen::withdrawMootClearAll,
            Qt::QueuedConnection);
    m_tableColumn = new QVBoxLayout;
    m_tableColumn->setContentsMargins(0, 0, 0, 0);
    m_tableColumn->setSpacing(0);
    m_tableColumn->addWidget(m_table, 1);
    body->addLayout(m_tableColumn, 1);

    m_panelHost = new PanelHost(this);
    m_panelHost->hide();
    body->addWidget(m_panelHost);

    // Toolbar: add files, the tool's own buttons, clear all, the panel switch.
    if (m_config.intake) {
        ToolbarButton add;
        add.objectName = QStringLiteral("addFilesAction");
        add.titleKey = "toolbar_add_files";
        add.symbol = QStringLiteral("plus");
        add.helpKey = "tooltip_add_files";
        add.action = [this] { chooseFiles(); };
        addToolbarButton(add);
    }
    for (const ToolbarButton& button : m_config.extraButtons)
        addToolbarButton(button);
    ToolbarButton clear;
    clear.objectName = QStringLiteral("clearAllAction");
    clear.titleKey = "toolbar_clear_all";
    clear.symbol = QStringLiteral("trash");
    clear.helpKey = m_config.clearAllHelpKey;
    clear.needsFiles = true;
    clear.enabledWhen = m_config.clearAllEnabledWhen;
    clear.action = [this] { requestClearAll(); };
    addToolbarButton(clear);
    ToolbarButton panel;
    panel.objectName = QStringLiteral("togglePanelAction");
    panel.symbol = QStringLiteral("slider.horizontal.3");
    panel.helpKey = "tooltip_toggle_settings";
    panel.action = [this] { togglePanel(); };
    QAction* panelAction = addToolbarButton(panel);
    panelAction->setCheckable(true);

    if (m_config.intake) {
        FileDropHandler::install(this, [this](const QList<QUrl>& urls) { addDroppedFiles(urls); });
        PasteFilesModifier::apply(this, [this] { pasteFiles(); });
    }

    m_panelShown = PanelVisibility::isVisible(m_preferences);
    panelAction->setChecked(m_panelShown);
    connect(&PanelVisibility::notifier(), &PanelVisibility::changed, this,
            [this] { applyPanelVisibility(PanelVisibility::isVisible(m_preferences), true); });

    updateActions();
}

FileListScreen::~FileListScreen() {
    // The table goes first: it refers to the model owned here.
    delete m_table;
    m_table = nullptr;
}

QAction* FileListScreen::addToolbarButton(const ToolbarButton& button) {
    auto* action = new QAction(this);
    action->setObjectName(button.objectName);
    if (button.titleKey)
        action->setText(L(button.titleKey));
    if (button.helpKey)
        action->setToolTip(L(button.helpKey));
    action->setIcon(SymbolIcons::icon(button.symbol, palette().color(QPalette::ButtonText)));
    const std::function<void()> run = button.action;
    connect(action, &QAction::triggered, this, [run] {
        if (run)
            run();
    });
    m_header->addButton(action);
    m_actions.append({action, button.needsFiles, button.enabledWhen});
    return action;
}

QAction* FileListScreen::action(const QString& objectName) const {
    for (const ToolbarAction& entry : m_actions) {
        if (entry.action->objectName() == objectName)
            return entry.action;
    }
    return nullptr;
}

void FileListScreen::setPanel(QWidget* panel) {
    m_panel = panel;
    panel->setParent(m_panelHost);
    m_panelHost->layout()->addWidget(panel);
    applyPanelVisibility(m_panelShown, false);
}

void FileListScreen::setFooter(QWidget* footer) {
    footer->setParent(this);
    m_tableColumn->addWidget(footer);
}

void FileListScreen::refresh() {
    m_model->refresh();
    updateActions();
}

void FileListScreen::refreshRow(int row) {
    m_model->refreshRow(row);
    updateActions();
}

void FileListScreen::refreshAppended() {
    m_model->refreshAppended();
    updateActions();
}

void FileListScreen::updateActions() {
    const bool hasFiles = m_model->rowCount() > 0;
    for (const ToolbarAction& entry : m_actions) {
        if (entry.needsFiles || entry.enabledWhen)
            setActionEnabled(entry.action,
                             (!entry.needsFiles || hasFiles) && (!entry.enabledWhen || entry.enabledWhen()));
    }
    // The empty-state text is drawn by the table; it must go as soon as the first row arrives (and only then is
    // the whole table drawn again: a finished file repaints its own row).
    if (hasFiles != m_hadFiles) {
        m_hadFiles = hasFiles;
        m_table->viewport()->update();
    }
}

void FileListScreen::setActionEnabled(QAction* action, bool enabled) {
    if (enabled == action->isEnabled())
        return;
    QToolButton* button = m_header->buttonFor(action);
    // The window's keyboard, also while a dialog or another window has it: that is where it comes back to.
    QWidget* focus = window()->focusWidget();
    if (!enabled && button && focus == button && m_table->isVisible()) {
        m_focusToReturn = button;
        m_table->setFocus(Qt::OtherFocusReason);
    }
    action->setEnabled(enabled);
    if (enabled && button && m_focusToReturn == button) {
        m_focusToReturn = nullptr;
        // Only when the keyboard is still where the button left it.
        if (window()->focusWidget() == m_table)
            button->setFocus(Qt::OtherFocusReason);
    }
}

bool FileListScreen::focusNextPrevChild(bool next) {
    // Alone in a window the screen goes round; inside the main window the focus moves on to the sidebar. A
    // screen being hidden keeps nothing.
    if (isVisible() && focusorder::moveFocus(this, next, isWindow()))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void FileListScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_config.onAppear)
        m_config.onAppear();
}

void FileListScreen::chooseFiles() {
    if (!m_config.intake)
        return;
    const QStringList filters =
        intake::nameFilters(m_config.intake->contentTypes, L("file_picker_supported_images"));
    m_dialogs->chooseFiles(this, L("toolbar_add_files"), filters,
                           [self = QPointer<FileListScreen>(this)](const QStringList& chosen) {
                               if (!self)
                                   return;
                               self->settleFocusAfterDialog(self->action(QStringLiteral("addFilesAction")));
                               // The picker only offers supported files; what the user chose goes to the tool
                               // unchanged.
                               if (!chosen.isEmpty() && self->m_config.intake->addFiles)
                                   self->m_config.intake->addFiles(chosen);
                           });
}

void FileListScreen::addDroppedFiles(const QList<QUrl>& urls) {
    if (m_config.intake && m_config.intake->addUrls) {
        handOverUrls(urls);
        return;
    }
    // No type filter here: the tool turns unsupported files away itself, and says so in its log.
    handOver(intake::localPaths(urls));
}

void FileListScreen::pasteFiles() {
    if (!m_config.intake)
        return;
    const QList<QUrl> urls = intake::clipboardUrls(QApplication::clipboard()->mimeData());
    if (m_config.intake->addUrls) {
        handOverUrls(urls);
        return;
    }
    handOver(intake::filterSupported(intake::localPaths(urls), m_config.intake->contentTypes));
}

void FileListScreen::handOverUrls(const QList<QUrl>& urls) {
    QList<QUrl> local;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            local.append(url);
    if (!local.isEmpty())
        m_config.intake->addUrls(local);
}

void FileListScreen::handOver(QStringList paths) {
    if (!m_config.intake || !m_config.intake->addFiles || paths.isEmpty())
        return;
    paths = intake::onlyFilesAndFolders(paths);
    // An output of this list dragged or pasted back is not a new input.
    if (m_config.intake->skipOutputs)
        paths = intake::removeOutputPaths(paths, m_config.files());
    if (!paths.isEmpty())
        m_config.intake->addFiles(paths);
}

void FileListScreen::requestClearAll() {
    if (m_clearQuestion) {
        // Asked already: the open question is the one to answer.
        m_clearQuestion->raise();
        m_clearQuestion->activateWindow();
        return;
    }
    if (m_model->rowCount() == 0 || (m_config.clearAllEnabledWhen && !m_config.clearAllEnabledWhen()))
        return;
    ScreenDialogs::Confirmation confirmation;
    confirmation.title = L("clear_all_confirmation_title");
    confirmation.message = m_config.clearAllMessage ? m_config.clearAllMessage() : L("clear_all_confirmation_message");
    confirmation.destructiveButton = L("clear_all_confirmation_button");
    confirmation.cancelButton = L("button_cancel");
    // What the question is about: the entries listed now, which its message counts.
    QList<QUuid> askedAbout;
    for (const FileItem& item : m_config.files())
        askedAbout.append(item.id);
    if (askedAbout.isEmpty())
        return;
    m_clearAskedAbout = askedAbout;
    QWidget* question = m_dialogs->confirm(
        this, confirmation, [self = QPointer<FileListScreen>(this), askedAbout](bool confirmed) {
            if (self)
                self->answerClearAll(confirmed, askedAbout);
        });
    // Unless it was answered at once, the question stays open until answered or withdrawn.
    if (!m_clearAskedAbout.isEmpty())
        m_clearQuestion = question;
}

void FileListScreen::answerClearAll(bool confirmed, const QList<QUuid>& askedAbout) {
    m_clearQuestion = nullptr;
    m_clearAskedAbout.clear();
    settleFocusAfterDialog(action(QStringLiteral("clearAllAction")));
    if (!confirmed || !m_config.clearAll)
        return;
    // Another window may have changed the list meanwhile: only entries asked about and listed still are cleared,
    // and only while clearing is allowed now (not while a batch started since writes its files, say).
    if (m_config.clearAllEnabledWhen && !m_config.clearAllEnabledWhen())
        return;
    QSet<QUuid> listed;
    for (const FileItem& item : m_config.files())
        listed.insert(item.id);
    QList<QUuid> stillListed;
    for (const QUuid& id : askedAbout)
        if (listed.contains(id))
            stillListed.append(id);
    if (!stillListed.isEmpty())
        m_config.clearAll(stillListed);
}

void FileListScreen::withdrawMootClearAll() {
    if (!m_clearQuestion)
        return;
    for (const QUuid& id : std::as_const(m_clearAskedAbout))
        if (m_model->rowOf(id) >= 0)
            return;
    m_clearQuestion->close();
}

QString FileListScreen::chooserStartFolder(const std::optional<QString>& outputFolder) {
    const std::optional<QString> folder = outputFolder ? outputFolder : defaultOutputFolder();
    if (!folder || folder->isEmpty())
        return {};
    // The default folder is made only when something is written to it; until then its parent stands in.
    for (QString path = QDir::cleanPath(*folder);;) {
        if (QFileInfo(path).isDir())
            return path;
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            return {};
        path = parent;
    }
}

void FileListScreen::chooseOutputFolder() {
    const QString start = chooserStartFolder(m_config.outputFolder ? m_config.outputFolder() : std::nullopt);
    m_dialogs->chooseFolderFrom(this, L("config_output_folder_picker_title"), L("config_output_folder_picker_button"),
                                start, [self = QPointer<FileListScreen>(this)](const std::optional<QString>& folder) {
                                    if (!self)
                                        return;
                                    self->settleFocusAfterDialog(nullptr);
                                    if (folder && self->m_config.setOutputFolder)
                                        self->m_config.setOutputFolder(*folder);
                                });
}

void FileListScreen::showFailure(const FileItem& item) {
    if (m_config.showFailure) {
        m_config.showFailure(item);
        return;
    }
    auto* view = new FailureReasonView(item);
    m_previews.show(view, L("failure_window_title"), false, FailureReasonView::kWidth,
                    view->preferredHeight(FailureReasonView::kWidth));
}

void FileListScreen::settleFocusAfterDialog(QAction* opener) {
    // The keyboard goes back to the toolbar button that opened the dialog, so that whoever pressed it carries
    // on from there; a dialog not opened from the toolbar leaves the focus where the desktop put it back. Only
    // when the toolbar holds the focus and its button can no longer take it does the list get it. While the
    // closing dialog still has the keyboard, this window's own focus is what counts: it returns there.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window())
        focus = window()->focusWidget();
    if (focus && !m_header->isAncestorOf(focus))
        return;
    QToolButton* button = opener ? m_header->buttonFor(opener) : nullptr;
    if (button && button->isEnabled() && button->isVisible()) {
        if (focus != button)
            button->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_table->isVisible())
        m_table->setFocus(Qt::OtherFocusReason);
}

void FileListScreen::copyToClipboard(const FileItem& item) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    if (const std::optional<QString> path = m_config.copyFile ? m_config.copyFile(item) : intake::copySource(item))
        clipboard->setMimeData(intake::fileCopyData(*path));
}

void FileListScreen::togglePanel() { PanelVisibility::setVisible(m_preferences, !m_panelShown); }

void FileListScreen::applyPanelVisibility(bool visible, bool animated) {
    m_panelShown = visible;
    if (QAction* toggle = action(QStringLiteral("togglePanelAction")))
        toggle->setChecked(visible);
    if (!m_panel)
        return;
    if (m_panelAnimation) {
        m_panelAnimation->stop();
        m_panelAnimation->deleteLater();
        m_panelAnimation = nullptr;
    }
    const int full = m_panel->sizeHint().width() + 1;
    if (!animated || !isVisible()) {
        m_panelHost->setMaximumWidth(full);
        m_panelHost->setVisible(visible);
        return;
    }
    const int start = m_panelHost->isVisible() ? m_panelHost->width() : 0;
    m_panelHost->setMaximumWidth(start);
    m_panelHost->show();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(200);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(start);
    animation->setEndValue(visible ? full : 0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_panelHost->setMaximumWidth(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, visible, full] {
        m_panelHost->setMaximumWidth(full);
        m_panelHost->setVisible(visible);
        if (m_panelAnimation == animation)
            m_panelAnimation = nullptr;
        animation->deleteLater();
    });
    m_panelAnimation = animation;
    animation->start();
}

} // namespace kv
