// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileCells.h"
#include "screens/frame/FileTableView.h"

#include <QList>
#include <QStringList>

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

inline std::string rowList(const QList<int>& rows) {
    QStringList texts;
    for (int row : rows)
        texts.append(QString::number(row));
    return texts.join(QStringLiteral(", ")).toStdString();
}

} // namespace kv::test
