// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileTableModel.h"
#include "screens/frame/FileTableView.h"
#include "widgets/PreviewWindowController.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QVariantAnimation;
class QVBoxLayout;

namespace kv {

class FileRevealer;
class Preferences;
class RowActionsView;
class ScreenDialogs;
class ScreenHeader;

// The frame every file-list screen shares: a header with the title and the toolbar, the file table beside
// the tool's settings panel, file intake by file picker, drop and Ctrl+V, clear-all behind a confirmation,
// copy and drag-out of files, the output-folder chooser, the screen's one auxiliary window (previews, and why
// a row failed), and the one shared panel-visibility preference.
// A tool's screen configures it with its differences (columns, buttons, content types, panel) and wires
// its model's list-changed signal to refresh().
// Dialogs are modal to the screen's own window only, and nothing waits on them: while one is open the other
// windows may change the same list, so an answer acts on the list as it is when the answer comes.
class FileListScreen : public QWidget {
    Q_OBJECT
public:
    struct Column {
        FileColumnTexts texts;
        // How the cell is drawn; none for plain text.
        std::function<QAbstractItemDelegate*(const FileTableModel& model, QObject* parent)> delegate;
    };

    struct ToolbarButton {
        QString objectName;
        const char* titleKey = nullptr; // none: the symbol alone
        QString symbol;
        const char* helpKey = nullptr;
        bool needsFiles = false; // enabled only while the list is not empty
        std::function<bool()> enabledWhen; // a further condition (a run in progress, say); none: always
        std::function<void()> action;
    };

    struct Intake {
        // Content type identifiers the file picker offers and a paste keeps; empty for every kind of file.
        QStringList contentTypes;
        // Drops and pastes skip files that are the output of a listed entry.
        bool skipOutputs = true;
        std::function<void(const QStringList& paths)> addFiles;
        // When set, drops and pastes hand over their local file URLs, otherwise unfiltered and byte for byte (a
        // tool that takes every kind of item, folders and names that are not UTF-8 included); never an empty
        // list. The picker still uses addFiles.
        std::function<void(const QList<QUrl>& urls)> addUrls;
    };

    struct Config {
        const char* titleKey = nullptr;
        FileTableModel::Source files;
        std::vector<Column> columns;
        std::optional<Intake> intake;                // none: no add button, no drop, no paste
        std::vector<ToolbarButton> extraButtons;      // placed after "add files"
        // Runs once the user confirmed, with the ids of the entries listed when the question was asked (and
        // listed still): another window may have added entries meanwhile, which a tool that deletes files
        // must leave alone.
        std::function<void(const QList<QUuid>& askedAbout)> clearAll;
        // A further condition for Clear All (none: whenever the list has entries), and the confirmation's
        // message (none: the generic one).
        std::function<bool()> clearAllEnabledWhen;
        std::function<QString()> clearAllMessage;
        // What Clear All's tooltip says (a tool that deletes files says so).
        const char* clearAllHelpKey = "tooltip_clear_all";
        std::function<std::optional<QString>(const FileItem&)> dragFile; // none: rows are not dragged
        bool copyMenu = true;
        // What a copy puts on the clipboard; none: the entry's output, else its input (intake::copySource).
        std::function<std::optional<QString>(const FileItem&)> copyFile;
        int actionsColumn = -1;
        std::function<RowActionsView*(const FileItem&, QWidget* parent)> makeActions;
        // What Return or Space on the table's current row does (the row's preview, say); none: nothing.
        std::function<void(const FileItem&)> activateRow;
        // Where a failed row's reason is shown by Return, Space or the row's menu: the tool's own preview, when
        // it tells the failure. None: a small window of the frame's naming the file and the reason.
        std::function<void(const FileItem&)> showFailure;
        std::function<void()> onAppear;
        std::function<void(const QString& folder)> setOutputFolder;
        // The folder the tool writes to now (none: the default output folder), where the chooser opens.
        std::function<std::optional<QString>()> outputFolder;
        QString emptySymbol = QStringLiteral("square.and.arrow.down");
        const char* emptyTitleKey = "empty_state_title";
        const char* emptyMessageKey = "empty_state_message";
        // Whether an empty table shows the empty state although the screen takes no files.
        bool emptyStateWithoutIntake = false;
    };

    // `dialogs` may be nullptr for the desktop's own dialogs.
    FileListScreen(Config config, Preferences& preferences, ScreenDialogs* dialogs, QWidget* parent = nullptr);
    ~FileListScreen() override;

    // Places the tool's settings panel beside the table (the screen owns it).
    void setPanel(QWidget* panel);
    // A strip under the table (the progress of a long run, say), as wide as the table, taking its own room
    // rather than covering the last rows while it is shown (the screen owns it).
    void setFooter(QWidget* footer);

    // Intake routes.
    void chooseFiles();
    void addDroppedFiles(const QList<QUrl>& urls);
    void pasteFiles();
    // Asks for confirmation, then runs the tool's clear-all. The question closes by itself, unanswered, once
    // none of the entries it was about is listed any more (cleared from another window, say).
    void requestClearAll();
    // The open clear-all question; nullptr when none is open.
    QWidget* clearAllQuestion() const { return m_clearQuestion; }
    // Runs the folder chooser, opened at the tool's output folder, and hands a chosen folder to the tool.
    void chooseOutputFolder();
    // Shows why the entry failed: through the tool's showFailure, else in the screen's auxiliary window.
    void showFailure(const FileItem& item);
    // Where the chooser opens: the tool's folder, else the default output folder, or the nearest of their
    // parents that exists; empty when none does.
    static QString chooserStartFolder(const std::optional<QString>& outputFolder);
    // Puts the entry's output (else its input) on the clipboard as a file to copy; empties the clipboard when
    // neither exists.
    void copyToClipboard(const FileItem& item);
    // Shows or hides the settings panel on every screen.
    void togglePanel();

    bool isPanelShown() const { return m_panelShown; }
    QWidget* panel() const { return m_panel; }
    FileTableModel& tableModel() { return *m_model; }
    FileTableView* table() const { return m_table; }
    ScreenHeader* header() const { return m_header; }
    QAction* action(const QString& objectName) const;
    ScreenDialogs& dialogs() { return *m_dialogs; }
    // The screen's one auxiliary window: opening a preview (or a failure's reason) closes the one shown before.
    PreviewWindowController& previewWindows() { return m_previews; }

public Q_SLOTS:
    // Re-reads the tool's list; connect the model's list-changed signal here.
    void refresh();
    // Cheaper forms for lists that say what changed: one entry in this row, or entries appended at the end.
    void refreshRow(int row);
    void refreshAppended();
    // Re-evaluates which toolbar buttons are enabled; connect the signals their conditions depend on here.
    void updateActions();

protected:
    void showEvent(QShowEvent* event) override;
    // Tab follows the screen as it reads: toolbar, then the list (one stop), then the panel top to bottom.
    bool focusNextPrevChild(bool next) override;

private:
    QAction* addToolbarButton(const ToolbarButton& button);
    // Puts the keyboard back after a dialog: on `opener`'s toolbar button (none: where the desktop put it).
    void settleFocusAfterDialog(QAction* opener);
    // A focused button that its own action disables (Generate, Convert All) hands the keyboard to the list,
    // where the run shows, and gets it back when it is enabled again; the focus never falls to a neighbour
    // that would hide the panel or clear the list.
    void setActionEnabled(QAction* action, bool enabled);
    // Drop and paste: skips outputs of listed entries, then gives the rest to the tool.
    void handOver(QStringList paths);
    // Drop and paste for a tool that takes URLs: only local files go to it.
    void handOverUrls(const QList<QUrl>& urls);
    void applyPanelVisibility(bool visible, bool animated);
    // Acts on the answer to the clear-all question about these entries.
    void answerClearAll(bool confirmed, const QList<QUuid>& askedAbout);
    // Closes the clear-all question once nothing it asked about is listed.
    void withdrawMootClearAll();

    Config m_config;
    Preferences& m_preferences;
    std::unique_ptr<ScreenDialogs> m_ownDialogs;
    ScreenDialogs* m_dialogs;
    std::unique_ptr<FileTableModel> m_model;
    PreviewWindowController m_previews;
    ScreenHeader* m_header = nullptr;
    FileTableView* m_table = nullptr;
    QVBoxLayout* m_tableColumn = nullptr;
    QWidget* m_panelHost = nullptr;
    QWidget* m_panel = nullptr;
    QVariantAnimation* m_panelAnimation = nullptr;
    struct ToolbarAction {
        QAction* action;
        bool needsFiles;
        std::function<bool()> enabledWhen;
    };
    QList<ToolbarAction> m_actions;
    QPointer<QWidget> m_focusToReturn;
    QPointer<QWidget> m_clearQuestion;
    QList<QUuid> m_clearAskedAbout;
    bool m_panelShown = true;
    bool m_appeared = false;
    bool m_hadFiles = true; // the table draws itself when shown; only a change of emptiness needs more
};

} // namespace kv
