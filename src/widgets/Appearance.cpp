// SPDX-License-Identifier: MIT
#include "widgets/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace kv {
namespace colors {

// Fixed RGB values that ignore the palette.
QColor blue() { return QColor(0, 122, 255); }
QColor green() { return QColor(40, 167, 69); }
QColor orange() { return QColor(242, 140, 0); }
QColor red() { return QColor(230, 55, 45); }
QColor purple() { return QColor(175, 82, 222); }
QColor teal() { return QColor(38, 160, 184); }

// The palette's highlight colour, so it follows the system's light or dark theme.
QColor accent() { return QApplication::palette().color(QPalette::Highlight); }

QColor secondary() {
    QColor text = QApplication::palette().color(QPalette::WindowText);
    // Window text at 58% alpha reads as a dimmer shade of the text colour over any background.
    text.setAlphaF(0.58f);
    return text;
}

QColor withOpacity(QColor colour, double opacity) {
    // Multiplies the alpha the colour already has: secondary() (0.58) at opacity 0.5 ends at 0.29.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    // Both roles are set: labels draw with WindowText, while text-entry widgets use Text.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace colors

namespace textStyles {

QFont scaled(double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1, so 10 points stands in as the base.
    // Example: a 10-point application font gives caption() 10 × 11 / 13 ≈ 8.46 points.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(base * points / 13.0);
    font.setWeight(weight);
    return font;
}

QFont body() { return scaled(13); }
QFont headline() { return scaled(13, QFont::DemiBold); }
QFont subheadline() { return scaled(12); }
QFont caption() { return scaled(11); }
QFont caption2() { return scaled(10); }
QFont title() { return scaled(17, QFont::DemiBold); }

} // namespace textStyles
} // namespace kv
