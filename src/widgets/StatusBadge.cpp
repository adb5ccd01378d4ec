// SPDX-License-Identifier: MIT
#include "widgets/StatusBadge.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace kv {
namespace {

// Pixel sizes of the badge: padding inside the rounded shape and the gap between symbol and label.
constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 6;
constexpr int kSpacing = 6;
constexpr qreal kCornerRadius = 8;
// Room a table gives the badge above and below, and either side.
constexpr int kCellPadding = 4;
constexpr int kCellHorizontalPadding = 6;

QFont labelFont() {
    QFont font = textStyles::caption();
    font.setWeight(QFont::Medium);
    return font;
}

// The symbol's side is the ascent of a 12-point demi-bold font; sizeHint and paint both use it, so
// the measured and drawn layouts match.
int symbolSize() { return QFontMetrics(textStyles::scaled(12, QFont::DemiBold)).ascent(); }

} // namespace

// QT_TRID_NOOP only marks the id for translation; L() translates it where it is shown. Failed, and
// any value not listed, takes the failed look.
StatusBadgeLook statusBadgeLook(ProcessingStatus::Kind kind) {
    switch (kind) {
    case ProcessingStatus::Kind::Pending:
        return {QStringLiteral("clock.fill"), QT_TRID_NOOP("status_pending"), colors::orange()};
    case ProcessingStatus::Kind::Processing:
        return {QStringLiteral("hourglass"), QT_TRID_NOOP("status_processing"), colors::blue()};
    case ProcessingStatus::Kind::Completed:
        return {QStringLiteral("checkmark.circle.fill"), QT_TRID_NOOP("status_completed"), colors::green()};
    case ProcessingStatus::Kind::Failed:
        break;
    }
    return {QStringLiteral("xmark.circle.fill"), QT_TRID_NOOP("status_failed"), colors::red()};
}

// Width is padding, symbol, gap, label, padding: with a 12-pixel symbol and a 60-pixel label, 10 +
// 12 + 6 + 60 + 10 = 98. Height is 6 above and below the taller of symbol and text line.
QSize StatusBadgePainter::sizeHint(const ProcessingStatus& status) {
    const StatusBadgeLook look = statusBadgeLook(status.kind());
    const QFontMetrics metrics(labelFont());
    const int icon = symbolSize();
    const int width = kHorizontalPadding + icon + kSpacing + metrics.horizontalAdvance(L(look.labelKey)) +
                      kHorizontalPadding;
    const int height = kVerticalPadding + qMax(icon, metrics.height()) + kVerticalPadding;
    return {width, height};
}

void StatusBadgePainter::paint(QPainter* painter, const QRect& rect, const ProcessingStatus& status,
                               Qt::Alignment alignment) {
    const StatusBadgeLook look = statusBadgeLook(status.kind());
    // The badge keeps its natural size and is placed inside rect by the alignment, never stretched
    // to fill it.
    const QSize size = sizeHint(status);
    int x = rect.left();
    // Rect 120 wide, badge 98: centred, x = left + 11. rect.right() is the last pixel column,
    // hence the +1 so the badge ends on it.
    if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - size.width()) / 2;
    else if (alignment & Qt::AlignRight)
        x = rect.right() - size.width() + 1;
    // Centred vertically unless AlignTop is set; any other vertical flag also centres.
    int y = rect.top() + (rect.height() - size.height()) / 2;
    if (alignment & Qt::AlignTop)
        y = rect.top();
    const QRectF badge(x, y, size.width(), size.height());

    // Saved and restored so the antialiasing, font and pen set here do not reach the caller's
    // painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(badge, kCornerRadius, kCornerRadius);
    // The fill is the look's colour at 15% opacity; symbol and text use it at full strength.
    painter->fillPath(shape, colors::withOpacity(look.colour, 0.15));

    const int icon = symbolSize();
    // The symbol sits one padding in from the left, centred on the badge's middle line.
    const QRect iconRect(int(badge.left()) + kHorizontalPadding, int(badge.center().y()) - icon / 2, icon, icon);
    SymbolIcons::icon(look.symbol, look.colour).paint(painter, iconRect);

    painter->setFont(labelFont());
    painter->setPen(look.colour);
    // The label starts one gap after the symbol and ends one padding before the badge's right
    // edge.
    const QRectF textRect(iconRect.right() + 1 + kSpacing, badge.top(),
                          badge.right() - kHorizontalPadding - iconRect.right() - kSpacing, badge.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, L(look.labelKey));
    painter->restore();
}

QString StatusBadgePainter::toolTip(const ProcessingStatus& status) {
    // Only a failed status has a tooltip, its error message; every other kind gives an empty
    // string.
    return status.kind() == ProcessingStatus::Kind::Failed ? status.errorMessage() : QString();
}

StatusBadge::StatusBadge(ProcessingStatus status, QWidget* parent) : QWidget(parent), m_status(std::move(status)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(StatusBadgePainter::toolTip(m_status));
}

void StatusBadge::setStatus(const ProcessingStatus& status) {
    // Kind and error message are all the badge shows, so when both match there is nothing to
    // redraw or remeasure.
    if (status.kind() == m_status.kind() && status.errorMessage() == m_status.errorMessage())
        return;
    m_status = status;
    setToolTip(StatusBadgePainter::toolTip(m_status));
    // Each kind has its own label width, so the layout must ask for the size hint again.
    updateGeometry();
    update();
}

QSize StatusBadge::sizeHint() const { return StatusBadgePainter::sizeHint(m_status); }

void StatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    StatusBadgePainter::paint(&painter, rect(), m_status, Qt::AlignCenter);
}

StatusBadgeDelegate::StatusBadgeDelegate(StatusOf statusOf, QObject* parent)
    : QStyledItemDelegate(parent), m_statusOf(std::move(statusOf)) {}

void StatusBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The cell's own background (alternating rows, hover) first, without its text.
    QStyleOptionViewItem cell = option;
    // Filled from the model for the row's state; text and icon are then cleared so the style draws
    // only the background, hover and selection.
    initStyleOption(&cell, index);
    cell.text.clear();
    cell.icon = QIcon();
    const QWidget* widget = option.widget;
    // With no view widget, the application's style draws the cell.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    // When the function gives no status for the index, the cell shows its background alone.
    if (const std::optional<ProcessingStatus> status = m_statusOf(index))
        StatusBadgePainter::paint(painter,
                                  option.rect.adjusted(kCellHorizontalPadding, kCellPadding, -kCellHorizontalPadding,
                                                       -kCellPadding),
                                  *status);
}

int StatusBadgeDelegate::widthFor(const ProcessingStatus& status) {
    // The badge's width plus the cell's room on either side: a 98-wide badge needs 110.
    return StatusBadgePainter::sizeHint(status).width() + 2 * kCellHorizontalPadding;
}

QSize StatusBadgeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<ProcessingStatus> status = m_statusOf(index);
    // A cell without a status is measured as an ordinary item.
    if (!status)
        return QStyledItemDelegate::sizeHint(option, index);
    return {widthFor(*status), StatusBadgePainter::sizeHint(*status).height() + 2 * kCellPadding};
}

bool StatusBadgeDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    // Help events other than tooltips go to the default handling.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const std::optional<ProcessingStatus> status = m_statusOf(index);
    const QString text = status ? StatusBadgePainter::toolTip(*status) : QString();
    // An empty text hides any tooltip left from another cell; returning true keeps the view from
    // showing the model's own tooltip.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, view);
    return true;
}

} // namespace kv
