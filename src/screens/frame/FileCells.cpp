// SPDX-License-Identifier: MIT
#include "screens/frame/FileCells.h"

#include "screens/frame/FileTableModel.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <iterator>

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
// How many characters of its start a shortened name keeps before its end gets any room; and the fewer it keeps
// beside its number and extension kept whole, which tell generated files apart ("dum…17.png").
constexpr qsizetype kStartKept = 6;
constexpr qsizetype kStartBesideNumber = 3;
// Between a detail line's symbol and its text.
constexpr int kDetailSymbolSpacing = 4;

// Whether a digit begins at `at` (a pair of halves counts as the character it encodes).
bool digitAt(const QString& name, qsizetype at) {
    if (at < 0 || at >= name.size())
        return false;
    const QChar c = name.at(at);
    if (c.isHighSurrogate() && at + 1 < name.size() && name.at(at + 1).isLowSurrogate())
        return QChar::isDigit(QChar::surrogateToUcs4(c, name.at(at + 1)));
    return c.isDigit();
}

// Where a name's last part begins: what follows the last "_", "-", "." or space before its extension (the number
// of a generated file, say, with the extension), or the digits that end the name before its extension
// ("IMG20240517143255.png"), whichever is shorter; 0 when neither is there.
qsizetype numberAndExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype stemEnd = dot > 0 ? dot : name.size();
    qsizetype digits = stemEnd;
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    for (qsizetype at = stemEnd; at > 0; --at) {
        const QChar c = name.at(at - 1);
        if (c == u'_' || c == u'-' || c == u'.' || c == u' ')
            return digits < stemEnd ? std::max(at, digits) : at;
    }
    return digits < stemEnd ? digits : 0;
}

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

QString NameCellDelegate::shortened(const QString& name, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const QString ellipsis(QChar(0x2026));
    const int room = width - metrics.horizontalAdvance(ellipsis);
    if (room < 0)
        return {};
    // Where a character (with its accents, or both halves of a pair) begins, but for those within a run of
    // digits: the only places to cut. A piece of a number ("IMG202…55.png") would read as another number.
    QList<qsizetype> characterStarts;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    for (qsizetype at = 0; at >= 0; at = characters.toNextBoundary())
        characterStarts.append(at);
    QList<qsizetype> cuts;
    for (qsizetype i = 0; i < characterStarts.size(); ++i) {
        if (i == 0 || !digitAt(name, characterStarts[i - 1]) || !digitAt(name, characterStarts[i]))
            cuts.append(characterStarts[i]);
    }
    // A few characters of the start say what a file is; its number and extension tell it from its neighbours.
    // The start is planned to keep the whole number those few characters reach into ("IMG20240517143255…"), or,
    // where it cannot keep that much, the characters before the number ("IMG….png").
    const auto startOf = [&](qsizetype count, bool wholeNumber) {
        const qsizetype end = characterStarts[std::min<qsizetype>(count, characterStarts.size() - 1)];
        return wholeNumber ? *std::lower_bound(cuts.cbegin(), cuts.cend(), end)
                           : *std::prev(std::upper_bound(cuts.cbegin(), cuts.cend(), end));
    };
    const auto inTwoThirds = [&](qsizetype at) { return metrics.horizontalAdvance(name.mid(at)) <= 2 * room / 3; };
    const auto fitsBeside = [&](qsizetype start, qsizetype at) {
        return metrics.horizontalAdvance(name.left(start) + ellipsis + name.mid(at)) <= width;
    };
    const qsizetype dot = name.lastIndexOf(u'.');
    const auto number = std::lower_bound(cuts.cbegin(), cuts.cend(), numberAndExtension(name));
    struct Shown {
        qsizetype startLength;
        qsizetype endAt;
    };
    const auto plan = [&](qsizetype fewCharacters, qsizetype besideNumber) -> Shown {
        // The end first: two thirds of the room at most, and no more than leaves the start a few characters (in
        // a narrow cell, less, or nothing); more when that keeps the number and the extension whole beside a few
        // (if fewer) characters of the start. Then the start, in what is left.
        auto endAt = std::partition_point(cuts.cbegin(), cuts.cend(), [&](qsizetype at) {
            return !(inTwoThirds(at) && fitsBeside(fewCharacters, at));
        });
        // A piece of the extension says nothing the start could not say better: the end shows the extension
        // whole, or nothing.
        if (endAt == cuts.cend() || (dot > 0 && *endAt > dot))
            endAt = std::prev(cuts.cend());
        if (number < endAt && *number >= besideNumber && fitsBeside(besideNumber, *number))
            endAt = number;
        // Nor a piece of the last part, the word or number that tells the file from its neighbours.
        if (dot > 0 && *number > 0 && number < endAt && *endAt < dot)
            endAt = std::prev(cuts.cend());
        const QString end = name.mid(*endAt);
        // The start stops before the extension, which it would show a piece of at best.
        const auto startEnd = dot > 0 ? std::min(endAt, std::upper_bound(cuts.cbegin(), cuts.cend(), dot)) : endAt;
        const auto afterStart = std::partition_point(cuts.cbegin(), startEnd, [&](qsizetype at) {
            return metrics.horizontalAdvance(name.left(at) + ellipsis + end) <= width;
        });
        const qsizetype startLength = afterStart == cuts.cbegin() ? 0 : *std::prev(afterStart);
        // A start that stops before a number it has no room for leaves room the extension may take.
        if (end.isEmpty() && dot > 0 && fitsBeside(startLength, dot))
            return {startLength, dot};
        return {startLength, *endAt};
    };
    const qsizetype fewWithNumber = startOf(kStartKept, true);
    Shown shown = plan(fewWithNumber, startOf(kStartBesideNumber, true));
    if (shown.startLength < fewWithNumber && fewWithNumber != startOf(kStartKept, false))
        shown = plan(startOf(kStartKept, false), startOf(kStartBesideNumber, false));
    return name.left(shown.startLength) + ellipsis + name.mid(shown.endAt);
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
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      shortened(item->name, QFontMetrics(font), textRect.width()));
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
            x += side + kDetailSymbolSpacing;
        }
        painter->setFont(detailFont);
        painter->setPen(colour);
        painter->drawText(QRect(x, y, content.right() - x, detailMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, detail);
    }
    painter->restore();
}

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

int TwoLineCellDelegate::widthFor(const QStringList& texts) { return widthFor(texts, {}, DetailLook{}); }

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
