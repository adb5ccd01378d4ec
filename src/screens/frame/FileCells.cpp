// SPDX-License-Identifier: MIT
#include "screens/frame/FileCells.h"

#include "screens/frame/FileTableModel.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// The families are tried in order; the style hint lets the font system pick another fixed-width
// face when none of them is installed.
QFont monospaced(QFont font) {
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// A disabled cell takes the Disabled group; otherwise Active is used, so the text does not change
// colour when the window loses focus.
QColor textColour(const QStyleOptionViewItem& option) {
    return option.palette.color(option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled,
                                QPalette::Text);
}

constexpr int kHorizontalPadding = 8;
// Between the name cell's symbol and the name.
constexpr int kSymbolSpacing = 10;

// The symbol follows the line height of a scaled 16-point font, so it grows with text scaling;
// paint, sizeHint and textWidth all use it.
int nameSymbolSide() { return QFontMetrics(textStyles::scaled(16)).height(); }
// Between a detail line's symbol and its text.
constexpr int kDetailSymbolSpacing = 4;

} // namespace

// Works on a copy of the option with text and icon stripped, so the style draws only the panel
// (selection, hover, alternating rows). The view's own style is used when the option names a
// widget, else the application's.
void paintCellBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    QStyleOptionViewItem cell = option;
    cell.index = index;
    cell.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    cell.text.clear();
    cell.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
}

// The model is held by reference and must outlive the delegate.
NameCellDelegate::NameCellDelegate(const FileTableModel& model, SymbolOf symbol, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_symbol(std::move(symbol)) {
    // Each row that comes, goes or is renamed takes or leaves its place among the names, beside those that tell it
    // apart: a batch adding rows one at a time never has the whole list read again. A row whose entry changed
    // but not its name (a finished job) stays where it is; a list rearranged or read anew is read again.
    readAllNames();
    // A single insert, removal or rename updates the ordered names in place; moves, resets and
    // layout changes rebuild them from scratch.
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { takeInsertedRows(first, last); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { dropRemovedRows(first, last); });
    const auto readAgain = [this] { readAllNames(); };
    connect(&model, &QAbstractItemModel::rowsMoved, this, readAgain);
    connect(&model, &QAbstractItemModel::modelReset, this, readAgain);
    connect(&model, &QAbstractItemModel::layoutChanged, this, readAgain);
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                renameChangedRows(topLeft.row(), bottomRight.row());
            });
}

// Const because distinctionOf, reached from paint, may rebuild the names; every name read is
// counted in m_namesOrdered.
void NameCellDelegate::readAllNames() const {
    QStringList names;
    names.reserve(m_model.rowCount());
    for (int row = 0; row < m_model.rowCount(); ++row)
        names.append(m_model.entry(row)->name);
    m_names = ListedNames(names);
    m_namesOrdered += names.size();
}

// The names are read anew wherever the rows announced do not add up to the model's (they were read while the
// model was changing).
void NameCellDelegate::takeInsertedRows(int first, int last) {
    // The announced count must match the model. For example, with 5 names and rows 2..3 inserted,
    // the model must now hold 7; if it holds 8, another change is not yet announced and everything
    // is read again. A first row past the end would be out of range.
    if (m_names.size() + (last - first + 1) != m_model.rowCount() || first > m_names.size()) {
        readAllNames();
        return;
    }
    // Rows go in upward, so each row index already counts the rows inserted before it.
    for (int row = first; row <= last; ++row)
        m_names.insert(row, m_model.entry(row)->name);
    m_namesOrdered += last - first + 1;
}

void NameCellDelegate::dropRemovedRows(int first, int last) {
    // The same check as for insertion, run the other way: the names minus the removed rows must
    // equal the model's count, and the last removed row must exist.
    if (m_names.size() - (last - first + 1) != m_model.rowCount() || last >= m_names.size()) {
        readAllNames();
        return;
    }
    m_names.remove(first, last - first + 1);
    m_namesOrdered += last - first + 1;
}

// Only rows whose name really changed are renamed and counted, so a status change that keeps the
// name costs nothing. The start is clamped to 0 and the end stops at the names held.
void NameCellDelegate::renameChangedRows(int first, int last) {
    if (m_names.size() != m_model.rowCount()) {
        readAllNames();
        return;
    }
    for (int row = std::max(first, 0); row <= last && row < m_names.size(); ++row) {
        const QString& name = m_model.entry(row)->name;
        if (name != m_names.byRow()[row]) {
            m_names.rename(row, name);
            ++m_namesOrdered;
        }
    }
}

// A count mismatch left by an unannounced change is caught here, before the distinction is looked
// up.
NameDistinction NameCellDelegate::distinctionOf(int row) const {
    if (m_names.size() != m_model.rowCount())
        readAllNames();
    return m_names.distinction(row);
}

// For example, with a 20-pixel symbol a 200-pixel cell leaves 200 − 16 − 20 − 10 = 154 pixels for
// the name.
int NameCellDelegate::textWidth(int cellWidth) {
    return cellWidth - 2 * kHorizontalPadding - nameSymbolSide() - kSymbolSpacing;
}

// A row with no entry shows nothing; otherwise the name is shortened to the width and told apart
// from the rest of the list.
QString NameCellDelegate::shownName(int row, const QFontMetrics& metrics, int width) const {
    const FileItem* item = m_model.entry(row);
    if (!item)
        return {};
    return shortenName(item->name, metrics, width, distinctionOf(row));
}

void NameCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCellBackground(painter, option, index);
    const FileItem* item = m_model.entry(index);
    if (!item)
        return;
    painter->save();
    const QRect content = option.rect.adjusted(kHorizontalPadding, kCellVerticalPadding, -kHorizontalPadding,
                                               -kCellVerticalPadding);
    const int iconSide = nameSymbolSide();
    // The symbol is centred vertically in the content area and sits at its left edge.
    const QRect iconRect(content.left(), content.center().y() - iconSide / 2 + 1, iconSide, iconSide);
    SymbolIcons::icon(m_symbol(*item), colors::accent()).paint(painter, iconRect);

    const QFont font = textStyles::body();
    painter->setFont(font);
    painter->setPen(textColour(option));
    // The width comes from textWidth on the whole cell, the same sum callers of shownName use, so
    // the name is shortened to exactly the room it is drawn in.
    const QRect textRect(iconRect.right() + 1 + kSymbolSpacing, content.top(), textWidth(option.rect.width()),
                         content.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      shownName(index.row(), QFontMetrics(font), textRect.width()));
    painter->restore();
}

// Asks for the width of the full, unshortened name, so a column sized to its contents shows names
// whole; the height fits the taller of the symbol and one line.
QSize NameCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    static_cast<void>(option);
    const FileItem* item = m_model.entry(index);
    const QFontMetrics metrics(textStyles::body());
    const int iconSide = nameSymbolSide();
    const int width = item ? metrics.horizontalAdvance(item->name) : 0;
    return {2 * kHorizontalPadding + iconSide + kSymbolSpacing + width,
            std::max(iconSide, metrics.height()) + 2 * kCellVerticalPadding};
}

TwoLineCellDelegate::TwoLineCellDelegate(DetailLook detail, QObject* parent)
    : QStyledItemDelegate(parent), m_detail(std::move(detail)) {}

void TwoLineCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    paintCellBackground(painter, option, index);
    const QString primary = index.data(Qt::DisplayRole).toString();
    const QString detail = index.data(FileTableModel::DetailRole).toString();
    painter->save();
    const QRect content = option.rect.adjusted(kHorizontalPadding, kCellVerticalPadding, -kHorizontalPadding,
                                               -kCellVerticalPadding);
    const QFont primaryFont = monospaced(textStyles::body());
    // The display text is always monospaced; the detail is monospaced only when its look asks for
    // it.
    const QFont detailFont = m_detail.monospacedDigits ? monospaced(textStyles::caption()) : textStyles::caption();
    const QFontMetrics primaryMetrics(primaryFont);
    const QFontMetrics detailMetrics(detailFont);
    const int spacing = 4;
    // With no detail, the block is one line and is centred alone; otherwise both lines and the gap
    // between them are centred as a unit.
    const int height = primaryMetrics.height() + (detail.isEmpty() ? 0 : spacing + detailMetrics.height());
    int y = content.top() + (content.height() - height) / 2;

    painter->setFont(primaryFont);
    painter->setPen(textColour(option));
    painter->drawText(QRect(content.left(), y, content.width(), primaryMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      primaryMetrics.elidedText(primary, Qt::ElideRight, content.width()));
    if (!detail.isEmpty()) {
        y += primaryMetrics.height() + spacing;
        // An empty colour function falls back to the secondary colour, which then tints both the
        // symbol and the detail text.
        const QColor colour = m_detail.colour ? m_detail.colour() : colors::secondary();
        int x = content.left();
        if (!m_detail.symbol.isEmpty()) {
            // The symbol's side is the caption2 line height, centred on the detail line; the text
            // then starts after it and the spacing.
            const int side = QFontMetrics(textStyles::caption2()).height();
            SymbolIcons::icon(m_detail.symbol, colour)
                .paint(painter, QRect(x, y + (detailMetrics.height() - side) / 2, side, side));
            x += side + kDetailSymbolSpacing;
        }
        painter->setFont(detailFont);
        painter->setPen(colour);
        painter->drawText(QRect(x, y, content.right() - x, detailMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, detail);
    }
    painter->restore();
}

// Takes the widest display text, and the widest non-empty detail plus the symbol's room, then
// rounds up and adds padding. For example, a widest of 101.3 pixels gives 102 + 16 = 118.
int TwoLineCellDelegate::widthFor(const QStringList& texts, const QStringList& details, const DetailLook& detail) {
    const QFontMetricsF primary(monospaced(textStyles::body()));
    const QFontMetricsF secondary(detail.monospacedDigits ? monospaced(textStyles::caption()) : textStyles::caption());
    const qreal symbol =
        detail.symbol.isEmpty() ? 0 : QFontMetrics(textStyles::caption2()).height() + kDetailSymbolSpacing;
    qreal widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, primary.horizontalAdvance(text));
    for (const QString& text : details) {
        if (!text.isEmpty()) // no second line
            widest = std::max(widest, symbol + secondary.horizontalAdvance(text));
    }
    return int(std::ceil(widest)) + 2 * kHorizontalPadding;
}

// With no details, only the display texts decide the width.
int TwoLineCellDelegate::widthFor(const QStringList& texts) { return widthFor(texts, {}, DetailLook{}); }

// The height always reserves the second line, even when the detail is empty, so every row of the
// column is equally tall.
QSize TwoLineCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    static_cast<void>(option);
    const QString detail = index.data(FileTableModel::DetailRole).toString();
    const int width = widthFor({index.data(Qt::DisplayRole).toString()},
                               detail.isEmpty() ? QStringList() : QStringList{detail}, m_detail);
    const QFontMetrics primary(monospaced(textStyles::body()));
    const QFontMetrics secondary(textStyles::caption());
    return {width, primary.height() + 4 + secondary.height() + 2 * kCellVerticalPadding};
}

} // namespace kv
