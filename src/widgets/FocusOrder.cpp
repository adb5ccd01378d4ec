// SPDX-License-Identifier: MIT
#include "widgets/FocusOrder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGridLayout>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>

#include <algorithm>

namespace kv::focusorder {
namespace {

struct Entry {
    QWidget* widget;
    bool stop;
};

class Walk {
public:
    explicit Walk(QWidget* root) { visitChildrenOf(root); }
    const QList<Entry>& entries() const { return m_entries; }

private:
    static bool isStop(const QWidget* widget) {
        // A scrolling area only carries other controls; its scroll bars are for the mouse.
        if (qobject_cast<const QScrollArea*>(widget) || qobject_cast<const QScrollBar*>(widget))
            return false;
        return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled();
    }

    void visit(QWidget* widget) {
        if (widget->isWindow() || widget->isHidden() || m_seen.contains(widget))
            return;
        m_seen.insert(widget);
        const bool stop = isStop(widget);
        m_entries.append({widget, stop});
        // A control is one stop, whatever it is made of (a combo box's text field, a table's rows).
        if (!stop)
            visitChildrenOf(widget);
    }

    void visitChildrenOf(QWidget* parent) {
        if (auto* view = qobject_cast<QAbstractItemView*>(parent)) {
            visitCells(view);
            return;
        }
        if (auto* splitter = qobject_cast<QSplitter*>(parent)) {
            for (int i = 0; i < splitter->count(); ++i)
                visit(splitter->widget(i));
            return;
        }
        if (QLayout* layout = parent->layout())
            visitLayout(layout);
        // What no layout places (a scrolling area's content, a splitter's panes) in the order it was added.
        for (QObject* child : parent->children()) {
            if (child->isWidgetType())
                visit(static_cast<QWidget*>(child));
        }
    }

    void visitItem(QLayoutItem* item) {
        if (QWidget* widget = item->widget())
            visit(widget);
        else if (QLayout* layout = item->layout())
            visitLayout(layout);
    }

    void visitLayout(QLayout* layout) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            // Row by row, each from its leading cell, whatever order the cells were filled in.
            struct Cell {
                int row, column;
                QLayoutItem* item;
            };
            QList<Cell> cells;
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                cells.append({row, column, grid->itemAt(i)});
            }
            std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
                return a.row != b.row ? a.row < b.row : a.column < b.column;
            });
            for (const Cell& cell : cells)
                visitItem(cell.item);
            return;
        }
        for (int i = 0; i < layout->count(); ++i)
            visitItem(layout->itemAt(i));
    }

    // A view that is no stop itself (its cells hold the controls): the cells' widgets row by row.
    void visitCells(QAbstractItemView* view) {
        const QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            for (int column = 0; column < model->columnCount(root); ++column) {
                if (QWidget* cell = view->indexWidget(model->index(row, column, root)))
                    visit(cell);
            }
        }
    }

    QList<Entry> m_entries;
    QSet<QWidget*> m_seen;
};

} // namespace

QList<QWidget*> tabStops(QWidget* root) {
    QList<QWidget*> stops;
    // The walk is kept by name: a loop over a temporary's member would read the list after the walk is gone.
    const Walk walk(root);
    for (const Entry& entry : walk.entries()) {
        if (entry.stop)
            stops.append(entry.widget);
    }
    return stops;
}

bool moveFocus(QWidget* root, bool next, bool wrap) {
    QWidget* focus = QApplication::focusWidget();
    if (!root || !focus || !root->isAncestorOf(focus))
        return false;
    const QList<Entry> entries = Walk(root).entries();
    // Where the focus is: the focused widget, or the control it is part of.
    qsizetype at = -1;
    for (QWidget* widget = focus; widget && widget != root && at < 0; widget = widget->parentWidget()) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i].widget == widget) {
                at = i;
                break;
            }
        }
    }
    if (at < 0)
        return false;
    const qsizetype count = entries.size();
    for (qsizetype step = 1; step < count; ++step) {
        qsizetype i = next ? at + step : at - step;
        if (i < 0 || i >= count) {
            if (!wrap)
                return false;
            i = (i + count) % count;
        }
        if (!entries[i].stop)
            continue;
        QWidget* target = entries[i].widget;
        target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        ensureVisible(target);
        return true;
    }
    return false;
}

void ensureVisible(QWidget* widget) {
    if (!widget)
        return;
    QWidget* inner = widget;
    for (QWidget* ancestor = widget->parentWidget(); ancestor && !ancestor->isWindow();
         inner = ancestor, ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(ancestor)) {
            if (area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget, 8, 8);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(ancestor)) {
            // A control in a cell of a view: the view scrolls to that cell.
            if (inner->parentWidget() == view->viewport()) {
                const QModelIndex cell = view->indexAt(inner->geometry().center());
                if (cell.isValid())
                    view->scrollTo(cell);
            }
        }
    }
}

} // namespace kv::focusorder
