// SPDX-License-Identifier: MIT
#include "widgets/ElidedLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace kv {

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent), m_text(text), m_mode(mode) {
    // Expanding width lets the label take spare room and give it back by eliding, not by clipping.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
    // Unchanged text skips the relayout and repaint. The tooltip carries the full text, which
    // eliding may hide.
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    updateGeometry();
    update();
}

// Worked out from the current width each time it is called, so painting always matches the present
// size.
QString ElidedLabel::displayedText() const { return fontMetrics().elidedText(m_text, m_mode, width()); }

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // Asks for the full text's width, so layouts give it all the room they can.
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // The minimum keeps room for a letter on each side of the ellipsis, so a squeezed label never
    // shrinks to nothing.
    return {metrics.horizontalAdvance(QStringLiteral("M…M")), metrics.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Draws with the foreground role, so a colour from colors::setTextColour takes effect.
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, displayedText());
}

TintedBox::TintedBox(QColor tint, qreal cornerRadius, QWidget* parent)
    : QWidget(parent), m_tint(tint), m_radius(cornerRadius) {}

void TintedBox::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

void TintedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The corners are antialiased; only the fill is drawn, with no border.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, m_tint);
}

} // namespace kv
