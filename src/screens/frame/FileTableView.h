// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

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
// Every cell offers the row's copy action in its context menu and, when the screen allows it, starts a drag of
// the row's output file. Drags only ever offer a copy, so no drop target can move or delete the file. The
// actions column holds a RowActionsView for each row in or near sight (made as rows come into view), kept in
// step with its entry.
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
        // Shown in the middle of an empty table.
        QString emptySymbol;
        QString emptyTitle;
        QString emptyMessage;
    };

    FileTableView(FileTableModel& model, Behaviour behaviour, QWidget* parent = nullptr);

    // The actions view of a row, made now if the row has not been in sight yet; nullptr when the table has none.
    RowActionsView* actionsView(int row);
    // The context menu a cell offers (the caller owns it); nullptr when there is nothing to offer.
    QMenu* contextMenuFor(const QModelIndex& index, QWidget* parent);
    // Starts dragging the row's file; false when the row has nothing to drag. Blocks until the drop ends.
    bool startRowDrag(int row);

Q_SIGNALS:
    // A drag left this table (for tests and diagnostics).
    void dragStarted(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeActionViewsInSight();
    RowActionsView* makeActionView(int row);
    RowActionsView* existingActionsView(int row) const;
    void updateActionViews(int first, int last);
    void showContextMenu(const QModelIndex& index, const QPoint& globalPos);
    int rowOfActionsView(const QObject* view) const;

    FileTableModel& m_model;
    Behaviour m_behaviour;
    int m_pressedRow = -1;
    QPoint m_pressPosition;
};

} // namespace kv
