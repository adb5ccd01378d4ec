// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

class QMenu;

namespace kv {

class FileTableModel;
class RowActionsView;

// The table of a file-list screen: one row per entry, no selection, no sorting, alternating row backgrounds.
// It takes keyboard focus as one Tab stop: the arrow keys move the current row (outlined while the table has
// focus, and scrolled into sight), Return or Space runs the row's main action and the menu key (or
// Shift+F10) opens the row's menu with its actions. A failed row tells why: as a tooltip when the keyboard
// comes to it (as the badge's tooltip tells the pointer), in full from Return, Space or the first item of its
// menu, and to assistive tools as its cells' description.
// Every cell offers the row's copy action in its context menu and, when the screen allows it, starts a drag of
// the row's output file. Drags only ever offer a copy, so no drop target can move or delete the file. The
// actions column holds a RowActionsView for each row in or near sight (made as rows come into view and given up
// as they leave it), kept in step with its entry.
class FileTableView : public QTableView {
    Q_OBJECT
public:
    struct Behaviour {
        // The context menu's copy action; none for no menu.
        std::function<void(const FileItem&)> copy;
        // The file a drag of this row carries; none (or a function giving nothing) for no drag.
        std::function<std::optional<QString>(const FileItem&)> dragFile;
        int actionsColumn = -1;
        std::function<RowActionsView*(const FileItem&, QWidget* parent)> makeActions;
        // What Return or Space does to the current row (its preview, say); none: nothing.
        std::function<void(const FileItem&)> activate;
        // Shows why a failed row failed; Return, Space and the row's menu lead there instead of the row's main
        // action. None: failed rows are activated like the others.
        std::function<void(const FileItem&)> explainFailure;
        // Shown in the middle of an empty table.
        QString emptySymbol;
        QString emptyTitle;
        QString emptyMessage;
    };

    FileTableView(FileTableModel& model, Behaviour behaviour, QWidget* parent = nullptr);

    // The column that holds the rows' buttons; -1 when the table has none.
    int actionsColumn() const { return m_behaviour.actionsColumn; }
    // The actions view of a row, made now if the row has not been in sight yet; nullptr when the table has none.
    RowActionsView* actionsView(int row);
    // The context menu a cell offers (the caller owns it); nullptr when there is nothing to offer.
    QMenu* contextMenuFor(const QModelIndex& index, QWidget* parent);
    // Starts dragging the row's file; false when the row has nothing to drag. Blocks until the drop ends.
    bool startRowDrag(int row);

    // Room for every column at its narrowest (the name shortened to a few letters) beside a scroll bar.
    QSize minimumSizeHint() const override;

    // What the table has done so far, counted so that tests and benchmarks can see whether a row that changes
    // or arrives costs the same beside ten rows as beside ten thousand.
    struct Work {
        qint64 entriesExamined = 0; // entries the adapter compared with or took from the list
        qint64 sizeHints = 0;       // rows or columns measured by their content
        qint64 layouts = 0;         // geometry updates: scroll ranges, header, footer
        qint64 actionViewsSet = 0;  // row buttons made, or handed their entry again
        qint64 namesOrdered = 0;    // names the name cells took into or out of what tells them apart
        qint64 total() const { return entriesExamined + sizeHints + layouts + actionViewsSet + namesOrdered; }
        int actionViewsAlive = 0;   // row buttons that exist now (rows in or near sight)
    };
    Work work() const;

Q_SIGNALS:
    // A drag left this table (for tests and diagnostics).
    void dragStarted(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A list of rows: Home and End go to the first and the last row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows why the current row failed beside it; nothing for a row that did not fail.
    void tellFailureOfCurrentRow();
    // Whether the entry failed with a reason to tell.
    static bool hasFailureReason(const FileItem& item);
    // Makes the row current without scrolling it.
    void makeCurrentInPlace(int row);
    // Whether the view has taken its model yet: row widgets can only be handed to it from then on.
    bool holdsModel() const;
    void makeActionViewsInSight();
    RowActionsView* makeActionView(int row);
    RowActionsView* existingActionsView(int row) const;
    void updateActionViews(int first, int last);
    void showContextMenu(const QModelIndex& index, const QPoint& globalPos, bool fromKeyboard = false);
    int rowOfActionsView(const QObject* view) const;
    void updateRow(int row);
    // The name column takes the room the others leave, in equal parts with the columns that share it. Columns
    // sized to their content keep that width; in a narrow window the others give way down to their minimum
    // widths while each name keeps a readable width; then the names give way too, down to a few letters either
    // side of an ellipsis; only below that does the table scroll sideways. Columns the user resized keep their
    // width.
    void fitColumns();
    // Whether a column takes a share of the room the others leave: the name, and those that share it.
    bool sharesNameRoom(int column) const;
    int sharingColumns() const;
    // Columns sized to their cells grow to the widest cell of rows `first` to `last`; with `afresh`, they are
    // measured anew from their titles.
    void measureCells(int first, int last, bool afresh = false);

    FileTableModel& m_model;
    Behaviour m_behaviour;
    int m_pressedRow = -1;
    QPoint m_pressPosition;
    // The cells that hold a row's buttons now; rows that leave sight give theirs up, so that the table keeps a
    // few screenfuls of buttons however long the list grows.
    QList<QPersistentModelIndex> m_actionCells;
    // Each column's width when there is room: its ideal width or its content's, or what the user dragged it to.
    std::vector<int> m_roomyWidths;
    // How far each column gives way in a narrow window; 0: not below its roomy width.
    std::vector<int> m_narrowestWidths;
    // Columns the user dragged to a width of their own: their content no longer sizes them.
    std::vector<bool> m_userSized;
    bool m_fitting = false;
    mutable Work m_work;
};

} // namespace kv
