// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/NameShortening.h"
#include "workflows/FileItem.h"

#include <QColor>
#include <QFontMetrics>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QMenu;

namespace kv {

class FileTableModel;

// Vertical room around every cell's content.
inline constexpr int kCellVerticalPadding = 4;

// Draws the cell's own background (alternating rows, hover) without text, as every custom cell starts.
void paintCellBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);

// The name cell: a symbol in the accent colour, then the entry's name on one line, shortened in the middle when
// it does not fit (the cell's tooltip holds the whole name). A shortened name reads differently from every other
// name of the list where the width allows: it shows more of what tells it apart.
class NameCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using SymbolOf = std::function<QString(const FileItem&)>;
    NameCellDelegate(const FileTableModel& model, SymbolOf symbol, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The room a cell `cellWidth` wide leaves its name beside the symbol.
    static int textWidth(int cellWidth);
    // The name of a row as the cell shows it in `width`, told apart from the other names of the list.
    QString shownName(int row, const QFontMetrics& metrics, int width) const;

    // Names taken into or out of the order that tells them apart, each costing log n comparisons; reading the
    // whole list anew takes each of its names (for tests and benchmarks: a row that comes should cost as much
    // beside ten rows as beside ten thousand).
    qint64 namesOrdered() const { return m_namesOrdered; }

private:
    NameDistinction distinctionOf(int row) const;
    void readAllNames() const;
    void takeInsertedRows(int first, int last);
    void dropRemovedRows(int first, int last);
    void renameChangedRows(int first, int last);

    const FileTableModel& m_model;
    SymbolOf m_symbol;
    mutable ListedNames m_names; // the list's names by row, as the model announced them
    mutable qint64 m_namesOrdered = 0;
};

// A cell of two lines: the display text in monospaced body type, and under it, when the model gives one,
// the detail text in caption type and the detail colour, led by an optional symbol.
class TwoLineCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct DetailLook {
        QString symbol; // empty: no symbol
        std::function<QColor()> colour;
        bool monospacedDigits = false;
    };
    TwoLineCellDelegate(DetailLook detail, QObject* parent = nullptr);
    // The column width, padding included, that shows each of these display texts whole and, under them, each
    // of these details in `detail`'s look (an empty detail is no second line).
    static int widthFor(const QStringList& texts, const QStringList& details, const DetailLook& detail);
    static int widthFor(const QStringList& texts);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DetailLook m_detail;
};

// The per-row action buttons of a file table. A table keeps one per row and hands it the row's entry again
// whenever the entry changes. The buttons are for the pointer; the keyboard reaches the same actions in the
// row's menu (the menu key on the table's current row).
class RowActionsView : public QWidget {
    Q_OBJECT
public:
    explicit RowActionsView(QWidget* parent = nullptr) : QWidget(parent) {}
    virtual void setFile(const FileItem& file) = 0;
    virtual const FileItem& file() const = 0;
    // Adds the actions the row offers now to its menu.
    virtual void addActionsTo(QMenu& menu) const { static_cast<void>(menu); }
};

} // namespace kv
