// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileCells.h"
#include "screens/frame/FileTableView.h"

#include <QList>
#include <QStringList>
#include <QToolButton>

#include <string>

namespace kv::test {

// The rows a file table's viewport shows, in whole or in part, that lack their actions view: none, hidden, not
// standing on its own row, or not what a pointer over its visible part finds. Worked out from every row's
// rectangle, not from the table's own idea of what is in sight.
inline QList<int> rowsInSightWithoutActions(const FileTableView& table, int actionsColumn) {
    QList<int> missing;
    const QRect sight = table.viewport()->rect();
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        const QModelIndex cell = table.model()->index(row, actionsColumn);
        const QRect area = table.visualRect(cell);
        if (!area.intersects(sight))
            continue;
        const auto* actions = qobject_cast<const RowActionsView*>(table.indexWidget(cell));
        if (!actions || !actions->isVisible() || !area.contains(actions->geometry().center())) {
            missing.append(row);
            continue;
        }
        // A row cut by the viewport's edge may show only the part beside its view.
        const QRect reachable = actions->geometry().intersected(sight);
        if (reachable.isEmpty())
            continue;
        const QWidget* underPointer = table.viewport()->childAt(reachable.center());
        if (!underPointer || !(underPointer == actions || actions->isAncestorOf(underPointer)))
            missing.append(row);
    }
    return missing;
}

// The row buttons the table's viewport shows out of their place: a set that no row holds (left behind where
// it was made), or a visible button of a row that lies outside that row's Actions cell. Worked out from the
// widgets' geometry, as a person sees them.
inline QStringList actionButtonsOutOfPlace(const FileTableView& table) {
    QStringList misplaced;
    const int column = table.actionsColumn();
    const QWidget* viewport = table.viewport();
    const auto where = [](const QRect& rect) {
        return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
    };
    for (const RowActionsView* view : viewport->findChildren<RowActionsView*>(Qt::FindDirectChildrenOnly)) {
        if (!view->isVisible() || !view->geometry().intersects(viewport->rect()))
            continue;
        int row = -1;
        for (int candidate = 0; candidate < table.model()->rowCount() && row < 0; ++candidate) {
            if (table.indexWidget(table.model()->index(candidate, column)) == view)
                row = candidate;
        }
        if (row < 0) {
            misplaced.append(QStringLiteral("buttons of no row (made for %1), %2")
                                 .arg(view->file().name, where(view->geometry())));
            continue;
        }
        const QRect cell = table.visualRect(table.model()->index(row, column));
        for (const QToolButton* button : view->findChildren<QToolButton*>()) {
            if (!button->isVisible())
                continue;
            const QRect at(button->mapTo(viewport, QPoint(0, 0)), button->size());
            if (!cell.contains(at))
                misplaced.append(QStringLiteral("row %1's %2, %3, outside its cell, %4")
                                     .arg(row)
                                     .arg(button->objectName(), where(at), where(cell)));
        }
    }
    return misplaced;
}

inline std::string rowList(const QList<int>& rows) {
    QStringList texts;
    for (int row : rows)
        texts.append(QString::number(row));
    return texts.join(QStringLiteral(", ")).toStdString();
}

} // namespace kv::test
