// SPDX-License-Identifier: MIT
#include "screens/images/converter/FormatBadge.h"

#include "screens/frame/FileCells.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"
#include "workflows/FileItem.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kv {
namespace {

// Gap after each label and after the arrow.
constexpr int kSpacing = 4;
constexpr int kLabelHorizontalPadding = 6;
constexpr int kLabelVerticalPadding = 2;
constexpr int kLabelRadius = 4;
// Space before the badge in a cell; widthFor and sizeHint count it on both sides.
constexpr int kCellHorizontalPadding = 8;

QFont labelFont() {
    QFont font = textStyles::caption();
    font.setWeight(QFont::Medium);
    return font;
}

// A label's box is the text's advance plus 6 points each side and the font height plus 2 above and
// below: text 30 wide and 14 high gives 42 by 18.
QSize labelSize(const FormatBadge::Label& label) {
    const QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(label.text) + 2 * kLabelHorizontalPadding,
            metrics.height() + 2 * kLabelVerticalPadding};
}

// The arrow is a square as tall as a caption2 line.
int arrowSide() { return QFontMetrics(textStyles::caption2()).height(); }

std::optional<FormatBadge::Label> label(const std::optional<QString>& format, const QColor& colour) {
    if (!format)
        return std::nullopt;
    // QString::toUpper maps case without regard to the user's locale.
    return FormatBadge::Label{format->toUpper(), colour};
}

} // namespace

FormatBadge::Parts FormatBadge::parts(const std::optional<QString>& originalFormat,
                                      const std::optional<QString>& targetFormat) {
    // Source labels are always blue and target labels always green.
    return {label(originalFormat, colors::blue()), label(targetFormat, colors::green())};
}

QString FormatBadge::text(const std::optional<QString>& originalFormat, const std::optional<QString>& targetFormat) {
    // Goes through the same parts as the painted badge, so formats are upper-cased the same way
    // and the arrow appears even with neither format.
    const Parts shown = parts(originalFormat, targetFormat);
    QStringList words;
    if (shown.source)
        words.append(shown.source->text);
    words.append(QStringLiteral("→"));
    if (shown.target)
        words.append(shown.target->text);
    return words.join(QLatin1Char(' '));
}

QSize FormatBadge::sizeHint(const Parts& parts) {
    // Starts from the arrow square and adds one spacing per present label: labels 42 and 50 wide
    // with a 13-point arrow give 13 + 4 + 42 + 4 + 50 = 113. The height is the tallest of arrow
    // and labels.
    int width = arrowSide();
    int height = arrowSide();
    for (const std::optional<Label>& part : {parts.source, parts.target}) {
        if (!part)
            continue;
        const QSize size = labelSize(*part);
        width += kSpacing + size.width();
        height = std::max(height, size.height());
    }
    return {width, height};
}

void FormatBadge::paint(QPainter* painter, const QRect& rect, const Parts& parts, const QColor& arrowColour) {
    // Lays out left to right from the rectangle's left edge, each piece centred on its middle row;
    // x moves past each piece plus the spacing.
    int x = rect.left();
    const int centreY = rect.center().y();
    // save and restore keep the antialiasing, font and pen set here off the caller's later
    // painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto drawLabel = [&](const Label& label) {
        const QSize size = labelSize(label);
        const QRectF box(x, centreY - size.height() / 2.0, size.width(), size.height());
        QPainterPath shape;
        shape.addRoundedRect(box, kLabelRadius, kLabelRadius);
        // The box is filled with the label colour at 20% opacity and the text drawn in the full
        // colour.
        painter->fillPath(shape, colors::withOpacity(label.colour, 0.2));
        painter->setFont(labelFont());
        painter->setPen(label.colour);
        painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label.text);
        x += size.width() + kSpacing;
    };
    if (parts.source)
        drawLabel(*parts.source);
    const int side = arrowSide();
    SymbolIcons::icon(QStringLiteral("arrow.right"), arrowColour)
        .paint(painter, QRect(x, centreY - side / 2, side, side));
    // The spacing added after the target is never drawn, which is why sizeHint counts one spacing
    // per label rather than per gap.
    x += side + kSpacing;
    if (parts.target)
        drawLabel(*parts.target);
    painter->restore();
}

FormatBadgeDelegate::FormatBadgeDelegate(EntryOf entryOf, QObject* parent)
    : QStyledItemDelegate(parent), m_entryOf(std::move(entryOf)) {}

void FormatBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The background is painted first, also for rows without an entry, which get nothing more.
    paintCellBackground(painter, option, index);
    const FileItem* item = m_entryOf(index);
    if (!item)
        return;
    // Inset on the left, top and bottom only: the badge is drawn at natural size from the left, so
    // the right edge needs no inset.
    FormatBadge::paint(painter, option.rect.adjusted(kCellHorizontalPadding, kCellVerticalPadding, 0, -kCellVerticalPadding),
                       FormatBadge::parts(item->originalFormat, item->targetFormat), colors::secondary());
}

int FormatBadgeDelegate::widthFor(const FileItem& item) {
    // Static so a column width can come from an entry alone, without a delegate or index; the
    // 113-wide badge above gives 129.
    return FormatBadge::sizeHint(FormatBadge::parts(item.originalFormat, item.targetFormat)).width()
           + 2 * kCellHorizontalPadding;
}

QSize FormatBadgeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const FileItem* item = m_entryOf(index);
    if (!item)
        return QStyledItemDelegate::sizeHint(option, index);
    // Adds the horizontal padding on both sides and the vertical padding above and below; an index
    // with no entry falls back to the base class size.
    return FormatBadge::sizeHint(FormatBadge::parts(item->originalFormat, item->targetFormat)) +
           QSize(2 * kCellHorizontalPadding, 2 * kCellVerticalPadding);
}

} // namespace kv
