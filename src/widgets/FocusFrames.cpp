// SPDX-License-Identifier: MIT
#include "widgets/FocusFrames.h"

#include "widgets/Appearance.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>

namespace kv {
namespace {

// Room left around a slider's track and thumb for its focus ring.
constexpr int kRingRoom = 4;

} // namespace

void paintFocusRing(QWidget& widget) {
    if (!widget.hasFocus())
        return;
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::accent(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(widget.rect()).adjusted(1, 1, -1, -1), 5, 5);
}

MultiLineField::MultiLineField(QWidget* parent) : QPlainTextEdit(parent) {
    // A one-line field's frame is two lines deep, the inner one softer while it has the focus: the text area
    // starts inside both, where the style keeps only one.
    setViewportMargins(1, 1, 1, 1);
}

QMargins MultiLineField::frameMargins() const {
    return QMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth()) + contentsMargins() + viewportMargins();
}

bool MultiLineField::event(QEvent* event) {
    if (event->type() != QEvent::Paint)
        return QPlainTextEdit::event(event);
    // The panel and frame a one-line field draws; the text is painted on the viewport, inside them.
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    return true;
}

FocusRingSlider::FocusRingSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setContentsMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
}

QSize FocusRingSlider::sizeHint() const {
    return QSlider::sizeHint().grownBy(contentsMargins());
}

QSize FocusRingSlider::minimumSizeHint() const {
    return QSlider::minimumSizeHint().grownBy(contentsMargins());
}

void FocusRingSlider::initStyleOption(QStyleOptionSlider* option) const {
    QSlider::initStyleOption(option);
    // Track and thumb inside the room kept for the ring: painted there, and pressed there.
    option->rect = contentsRect();
}

void FocusRingSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    paintFocusRing(*this);
}

} // namespace kv
