// SPDX-License-Identifier: MIT
#include "screens/frame/FileCells.h"

#include "screens/frame/FileTableModel.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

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

QStringList NameCellDelegate::nameLines(const QString& name, const QFontMetrics& metrics, int width) {
    const qsizetype n = name.size();
    if (metrics.horizontalAdvance(name) <= width || n < 2)
        return {name};
    // The longest start and the longest end that fit, found by halving.
    const auto longest = [&](auto&& part) {
        qsizetype fits = 1;
        for (qsizetype low = 1, high = n - 1; low <= high;) {
            const qsizetype middle = (low + high) / 2;
            if (metrics.horizontalAdvance(part(middle)) <= width) {
                fits = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        return fits;
    };
    const qsizetype head = longest([&](qsizetype length) { return name.left(length); });
    const qsizetype tail = longest([&](qsizetype length) { return name.right(length); });
    const auto isBreak = [&name](qsizetype at) {
        const QChar c = name.at(at - 1);
        return c == u'_' || c == u'-' || c == u'.' || c == u' ';
    };
    // Both lines fit when the break lies between n - tail and head.
    if (n - tail <= head) {
        qsizetype at = head;
        for (qsizetype i = head; i >= n - tail && i >= 1; --i) {
            if (isBreak(i)) {
                at = i;
                break;
            }
        }
        return {name.left(at), name.mid(at)};
    }
    return {metrics.elidedText(name.left(n - tail), Qt::ElideMiddle, width), name.right(tail)};
}

NameCellDelegate::NameCellDelegate(const FileTableModel& model, SymbolOf symbol, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_symbol(std::move(symbol)) {}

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
    // A long name wraps onto a second line rather than losing its middle: the number and the extension are
    // what tells generated files apart.
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    QStringList lines = nameLines(item->name, metrics, textRect.width());
    if (lines.size() > 1 && lines.size() * lineHeight > textRect.height()) // a row too low for two lines
        lines = {metrics.elidedText(item->name, Qt::ElideMiddle, textRect.width())};
    int y = textRect.top() + (textRect.height() - lineHeight * int(lines.size())) / 2;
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
