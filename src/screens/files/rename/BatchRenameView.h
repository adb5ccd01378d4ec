// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileListScreen.h"
#include "widgets/ScreenContext.h"

class QTimer;

namespace kv {

class BatchRenameViewModel;
class RenameSettingsPanelView;

// The Batch Rename screen: every listed file with its current name, the new name it would get (red with a
// warning when two files would get the same one) and its state; intake of every kind of file by picker, drop
// and Ctrl+V; the rename settings panel; and Rename All, which renames the files where they are.
class BatchRenameView : public FileListScreen {
    Q_OBJECT
public:
    enum ColumnIndex { NameColumn, NewNameColumn, StatusColumn, ActionsColumn };

    // Attaches to the process's rename model in the context's registry. `dialogs` may be nullptr for the
    // desktop's own dialogs.
    explicit BatchRenameView(const ScreenContext& context, ScreenDialogs* dialogs = nullptr, QWidget* parent = nullptr);

    BatchRenameViewModel& model() { return m_model; }
    RenameSettingsPanelView* settingsPanel() const { return m_panel; }

    // The new-name cell's text: the entry's new name, or an em dash when it has none.
    QString newNameText(const FileItem& file) const;
    bool isDuplicate(const FileItem& file) const;

    void renameAll();
    void showPreview(const FileItem& file);
    void revealInFinder(const FileItem& file);
    void showPlaceholders();

private:
    void setUpTable();
    // Rows as tall as their wrapped names, worked out once after a burst of changes.
    void scheduleRowHeights();
    void updateRowHeights();
    static BatchRenameViewModel& modelFor(const ScreenContext& context);
    static Config makeConfig(BatchRenameViewModel& model, BatchRenameView* screen);

    BatchRenameViewModel& m_model;
    FileRevealer& m_revealer;
    RenameSettingsPanelView* m_panel = nullptr;
    QTimer* m_rowHeights = nullptr;
};

} // namespace kv
