// SPDX-License-Identifier: MIT
#include "screens/files/rename/RenameCells.h"

#include "screens/frame/FileCells.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::renameui {
namespace {

constexpr int kHorizontalPadding = 8;
constexpr int kSymbolSpacing = 10;
constexpr int kWarningSpacing = 6;

bool isSeparator(QChar c) {
    return c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') || c.isSpace();
}

// Where the extension's dot stands: the last dot, with something before it and a suffix without separators after
// it; -1 when the name has none.
qsizetype extensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return -1;
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        if (isSeparator(name[i]))
            return -1;
    }
    return dot;
}

// Where a line may end in a name, from the best places to the last resort: each list ascending, the name's end
// last.
struct LineEnds {
    std::vector<qsizetype> separators; // after a separator, or before the extension's dot
    std::vector<qsizetype> letters;    // between two characters, but not inside a number or the extension
    std::vector<qsizetype> characters; // between two characters

    explicit LineEnds(const QString& name) {
        const qsizetype dot = extensionDot(name);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
        for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
            characters.push_back(at);
            const bool end = at == name.size();
            if (!end && ((name[at - 1].isDigit() && name[at].isDigit()) || (dot >= 0 && at > dot)))
                continue;
            letters.push_back(at);
            if (end || at == dot || isSeparator(name[at - 1]))
                separators.push_back(at);
        }
    }
};

// The lines' height: each line's leading above it.
qreal heightOf(qsizetype lines, const QFontMetricsF& metrics) {
    return qreal(std::max<qsizetype>(lines, 1)) * metrics.lineSpacing();
}

// Draws `lines` one under the other from `topLeft`.
void drawLines(QPainter* painter, const QPointF& topLeft, const QStringList& lines, const QFont& font) {
    const QFontMetricsF metrics(font);
    painter->setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qreal top = topLeft.y() + qreal(i) * metrics.lineSpacing() + metrics.leading();
        painter->drawText(QPointF(topLeft.x(), top + metrics.ascent()), lines[i]);
    }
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

QStringList nameLines(const QString& name, const QFontMetricsF& metrics, qreal width) {
    const LineEnds ends(name);
    // How wide the name is from `from` to `to`, without the spaces a line ends with.
    const auto span = [&](qsizetype from, qsizetype to) {
        while (to > from && name[to - 1].isSpace())
            --to;
        return metrics.horizontalAdvance(name.mid(from, to - from));
    };
    // The furthest of `candidates` in (from, limit] that a line started at `from` holds; `from` when none.
    const auto furthest = [&](const std::vector<qsizetype>& candidates, qsizetype from, qsizetype limit) {
        const auto low = std::upper_bound(candidates.begin(), candidates.end(), from);
        const auto high = std::upper_bound(low, candidates.end(), limit);
        // The line grows with each candidate: the first that does not fit is found by halving.
        const auto tooWide = std::partition_point(low, high, [&](qsizetype at) { return span(from, at) <= width; });
        return tooWide == low ? from : *std::prev(tooWide);
    };
    const auto next = [](const std::vector<qsizetype>& candidates, qsizetype after) {
        return *std::upper_bound(candidates.begin(), candidates.end(), after);
    };

    QStringList lines;
    const qsizetype size = name.size();
    for (qsizetype from = 0; from < size;) {
        qsizetype to = furthest(ends.separators, from, size);
        if (to > from) {
            // The next piece is wider than any line and breaks anyway: it starts on this line.
            const qsizetype piece = to < size ? next(ends.separators, to) : to;
            if (piece > to && span(to, piece) > width)
                to = furthest(ends.letters, from, piece);
        } else {
            // A piece wider than a line breaks between letters; a number or extension wider than a line on its
            // own, between any two characters, one at least.
            to = furthest(ends.letters, from, next(ends.separators, from));
            if (to == from)
                to = std::max(furthest(ends.characters, from, next(ends.letters, from)), next(ends.characters, from));
        }
        lines.append(name.mid(from, to - from));
        from = to;
    }
    return lines;
}

qreal wrappedHeight(const QString& text, const QFont& font, qreal width) {
    const QFontMetricsF metrics(font);
    return heightOf(nameLines(text, metrics, width).size(), metrics);
}

void drawWrapped(QPainter* painter, const QRectF& rect, const QString& text, const QFont& font) {
    drawLines(painter, rect.topLeft(), nameLines(text, QFontMetricsF(font), rect.width()), font);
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
    return leadingSymbolWidth();
}

int WrappedNameDelegate::leadingSymbolWidth() { return symbolSide() + kSymbolSpacing; }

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
    const QFontMetricsF metrics(font);
    // Broken once: the same lines tell whether the name fits, are drawn, and place the warning.
    const QStringList lines = nameLines(text, metrics, area.width());
    qreal lastLineWidth = 0;
    qreal lastLineTop = area.top();
    if (heightOf(lines.size(), metrics) > area.height() + 1) {
        // A row kept at one line (a very long list): the name shortened in the middle, extension in sight.
        const QString shortened = metrics.elidedText(text, Qt::ElideMiddle, area.width());
        painter->setFont(font);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shortened);
        lastLineWidth = metrics.horizontalAdvance(shortened);
    } else {
        drawLines(painter, area.topLeft(), lines, font);
        if (!lines.isEmpty()) {
            lastLineWidth = metrics.horizontalAdvance(lines.last());
            lastLineTop = area.top() + qreal(lines.size() - 1) * metrics.lineSpacing();
        }
    }
    if (m_look.warning && m_look.warning(index)) {
        // After the last line of the name, where the eye ends reading it.
        const int side = warningSide();
        const qreal x = area.left() + lastLineWidth + kWarningSpacing;
        const qreal y = lastLineTop + (metrics.lineSpacing() - side) / 2;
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
