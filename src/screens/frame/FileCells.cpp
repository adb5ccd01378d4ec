// SPDX-License-Identifier: MIT
#include "screens/frame/FileCells.h"

#include "screens/frame/FileTableModel.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace kv {
namespace {

QFont monospaced(QFont font) {
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

QColor textColour(const QStyleOptionViewItem& option) {
    return option.palette.color(option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled,
                                QPalette::Text);
}

constexpr int kHorizontalPadding = 8;

} // namespace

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

NameCellDelegate::NameCellDelegate(const FileTableModel& model, SymbolOf symbol, QObject* parent, int maxLines)
    : QStyledItemDelegate(parent), m_model(model), m_symbol(std::move(symbol)), m_maxLines(std::max(1, maxLines)) {}

QStringList NameCellDelegate::nameLines(const QString& name, const QFont& font, int width, int maxLines) {
    const QFontMetrics metrics(font);
    if (maxLines <= 1 || width <= 0 || metrics.horizontalAdvance(name) <= width)
        return {metrics.elidedText(name, Qt::ElideMiddle, std::max(width, 0))};
    // Filled line by line, breaking anywhere; whatever does not fit the last line gives way in its middle.
    QStringList lines;
    QString rest = name;
    while (lines.size() < maxLines - 1 && metrics.horizontalAdvance(rest) > width) {
        qsizetype fits = 1;
        while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
            ++fits;
        lines << rest.left(fits);
        rest = rest.mid(fits);
    }
    lines << metrics.elidedText(rest, Qt::ElideMiddle, width);
    return lines;
}

void NameCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCellBackground(painter, option, index);
    const FileItem* item = m_model.entry(index);
    if (!item)
        return;
    painter->save();
    const QRect content = option.rect.adjusted(kHorizontalPadding, kCellVerticalPadding, -kHorizontalPadding,
                                               -kCellVerticalPadding);
    const int iconSide = QFontMetrics(textStyles::scaled(16)).height();
    const QRect iconRect(content.left(), content.center().y() - iconSide / 2 + 1, iconSide, iconSide);
    SymbolIcons::icon(m_symbol(*item), colors::accent()).paint(painter, iconRect);

    const QFont font = textStyles::body();
    painter->setFont(font);
    painter->setPen(textColour(option));
    const QRect textRect(iconRect.right() + 1 + 10, content.top(), content.right() - iconRect.right() - 10,
                         content.height());
    const int lineHeight = QFontMetrics(font).height();
    const int maxLines = std::max(1, std::min(m_maxLines, textRect.height() / lineHeight));
    const QStringList lines = nameLines(item->name, font, textRect.width(), maxLines);
    int y = textRect.top() + (textRect.height() - int(lines.size()) * lineHeight) / 2;
    for (const QString& line : lines) {
        painter->drawText(QRect(textRect.left(), y, textRect.width(), lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    painter->restore();
}

QSize NameCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    static_cast<void>(option);
    const FileItem* item = m_model.entry(index);
    const QFontMetrics metrics(textStyles::body());
    const int iconSide = QFontMetrics(textStyles::scaled(16)).height();
    const int width = item ? metrics.horizontalAdvance(item->name) : 0;
    return {2 * kHorizontalPadding + iconSide + 10 + width, std::max(iconSide, metrics.height()) + 2 * kCellVerticalPadding};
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
    const QFont detailFont = m_detail.monospacedDigits ? monospaced(textStyles::caption()) : textStyles::caption();
    const QFontMetrics primaryMetrics(primaryFont);
    const QFontMetrics detailMetrics(detailFont);
    const int spacing = 4;
    const int height = primaryMetrics.height() + (detail.isEmpty() ? 0 : spacing + detailMetrics.height());
    int y = content.top() + (content.height() - height) / 2;

    painter->setFont(primaryFont);
    painter->setPen(textColour(option));
    painter->drawText(QRect(content.left(), y, content.width(), primaryMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      primaryMetrics.elidedText(primary, Qt::ElideRight, content.width()));
    if (!detail.isEmpty()) {
        y += primaryMetrics.height() + spacing;
        const QColor colour = m_detail.colour ? m_detail.colour() : colors::secondary();
        int x = content.left();
        if (!m_detail.symbol.isEmpty()) {
            const int side = QFontMetrics(textStyles::caption2()).height();
            SymbolIcons::icon(m_detail.symbol, colour)
                .paint(painter, QRect(x, y + (detailMetrics.height() - side) / 2, side, side));
            x += side + 4;
        }
        painter->setFont(detailFont);
        painter->setPen(colour);
        painter->drawText(QRect(x, y, content.right() - x, detailMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, detail);
    }
    painter->restore();
}

int TwoLineCellDelegate::widthFor(const QString& text) {
    return QFontMetrics(monospaced(textStyles::body())).horizontalAdvance(text) + 2 * kHorizontalPadding + 2;
}

QSize TwoLineCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    static_cast<void>(option);
    const QFontMetrics primary(monospaced(textStyles::body()));
    const QFontMetrics detail(textStyles::caption());
    const int width = std::max(primary.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                               detail.horizontalAdvance(index.data(FileTableModel::DetailRole).toString()) + 20);
    return {width + 2 * kHorizontalPadding, primary.height() + 4 + detail.height() + 2 * kCellVerticalPadding};
}

} // namespace kv
