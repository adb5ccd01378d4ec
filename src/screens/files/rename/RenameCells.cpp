// SPDX-License-Identifier: MIT
#include "screens/files/rename/RenameCells.h"

#include "screens/frame/FileCells.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace kv::renameui {
namespace {

constexpr int kHorizontalPadding = 8;
constexpr int kSymbolSpacing = 10;
constexpr int kWarningSpacing = 6;

// Lays `text` out in lines of `width`; returns the height used.
qreal layOut(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    const qreal leading = QFontMetricsF(layout.font()).leading();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(width, 1));
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int symbolSide() { return QFontMetrics(textStyles::scaled(16)).height(); }
int warningSide() { return QFontMetrics(textStyles::caption2()).height(); }

} // namespace

QWidget* warningRow(const QString& objectName, const QString& text, const QColor& colour, const QFont& iconStyle,
                    QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* icon = new QLabel(row);
    const int side = QFontMetrics(iconStyle).height();
    icon->setPixmap(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill"), colour).pixmap(side, side));
    auto* label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textStyles::caption());
    colors::setTextColour(label, colour);
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(label, 1);
    row->setAccessibleDescription(text);
    return row;
}

qreal wrappedHeight(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, font);
    return layOut(layout, width);
}

void drawWrapped(QPainter* painter, const QRectF& rect, const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layOut(layout, rect.width());
    layout.draw(painter, rect.topLeft());
}

WrappedNameLabel::WrappedNameLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedNameLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

int WrappedNameLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return int(std::ceil(wrappedHeight(m_text, font(), inner))) + margins.top() + margins.bottom();
}

QSize WrappedNameLabel::sizeHint() const {
    const int width = std::min(QFontMetrics(font()).horizontalAdvance(m_text), 400)
                      + contentsMargins().left() + contentsMargins().right();
    return {width, heightForWidth(width)};
}

QSize WrappedNameLabel::minimumSizeHint() const {
    // One line: the layout asks heightForWidth() for the height the name needs at the width it really gets.
    // A height for the narrowest width instead would make a long name ask for a tall, mostly blank column.
    const QMargins margins = contentsMargins();
    const int width = QFontMetrics(font()).averageCharWidth() * 4 + margins.left() + margins.right();
    return {width, QFontMetrics(font()).height() + margins.top() + margins.bottom()};
}

void WrappedNameLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    drawWrapped(&painter, contentsRect(), m_text, font());
}

WrappedNameDelegate::WrappedNameDelegate(const QHeaderView& header, Look look, QObject* parent)
    : QStyledItemDelegate(parent), m_header(header), m_look(std::move(look)) {}

int WrappedNameDelegate::leadingWidth(const QModelIndex& index) const {
    if (!m_look.leadingSymbol || m_look.leadingSymbol(index).isEmpty())
        return 0;
    return symbolSide() + kSymbolSpacing;
}

int WrappedNameDelegate::trailingWidth(const QModelIndex& index) const {
    return m_look.warning && m_look.warning(index) ? warningSide() + kWarningSpacing : 0;
}

QRectF WrappedNameDelegate::textRect(const QRect& cell, const QModelIndex& index) const {
    const QRect content = cell.adjusted(kHorizontalPadding, kCellVerticalPadding, -kHorizontalPadding,
                                        -kCellVerticalPadding);
    const int left = content.left() + leadingWidth(index);
    const int width = content.right() + 1 - left - trailingWidth(index);
    return QRectF(left, content.top(), std::max(width, 1), content.height());
}

void WrappedNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCellBackground(painter, option, index);
    painter->save();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFont font = textStyles::body();
    const QRectF area = textRect(option.rect, index);
    const QColor normal = option.palette.color(QPalette::Text);
    const QColor colour = m_look.colour ? m_look.colour(index, normal) : normal;
    if (m_look.leadingSymbol) {
        const QString symbol = m_look.leadingSymbol(index);
        if (!symbol.isEmpty()) {
            const int side = symbolSide();
            const int top = int(area.top()) + (QFontMetrics(font).height() - side) / 2;
            const QRect symbolRect(int(area.left()) - kSymbolSpacing - side, top, side, side);
            SymbolIcons::icon(symbol, colors::accent()).paint(painter, symbolRect);
        }
    }
    painter->setPen(colour);
    const QFontMetrics metrics(font);
    qreal lastLineWidth = 0;
    qreal lastLineTop = area.top();
    qreal lastLineHeight = metrics.height();
    // Laid out once: the same lines tell whether the name fits, are drawn, and place the warning.
    QTextLayout layout(text, font);
    if (layOut(layout, area.width()) > area.height() + 1) {
        // A row kept at one line (a very long list): the name shortened in the middle, extension in sight.
        const QString shortened = metrics.elidedText(text, Qt::ElideMiddle, int(area.width()));
        painter->setFont(font);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shortened);
        lastLineWidth = metrics.horizontalAdvance(shortened);
    } else {
        layout.draw(painter, area.topLeft());
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        lastLineWidth = last.naturalTextWidth();
        lastLineTop = area.top() + last.y();
        lastLineHeight = last.height();
    }
    if (m_look.warning && m_look.warning(index)) {
        // After the last line of the name, where the eye ends reading it.
        const int side = warningSide();
        const qreal x = area.left() + lastLineWidth + kWarningSpacing;
        const qreal y = lastLineTop + (lastLineHeight - side) / 2;
        SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill"), colors::red())
            .paint(painter, QRect(int(x), int(y), side, side));
    }
    painter->restore();
}

QSize WrappedNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFont font = textStyles::body();
    const int width = m_header.sectionSize(index.column());
    const QRectF area = textRect(QRect(0, 0, width, 0), index);
    const qreal textHeight = wrappedHeight(index.data(Qt::DisplayRole).toString(), font, area.width());
    const int height = int(std::ceil(std::max<qreal>(textHeight, leadingWidth(index) > 0 ? symbolSide() : 0)))
                       + 2 * kCellVerticalPadding;
    return {QFontMetrics(font).averageCharWidth() * 8 + 2 * kHorizontalPadding,
            std::max(height, option.rect.height() > 0 ? 0 : height)};
}

} // namespace kv::renameui
