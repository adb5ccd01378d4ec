// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace kv {

// The named colours the screens use. Fixed hues read well on light and dark backgrounds alike; the accent and
// the secondary text colour follow the application palette.
namespace colors {
QColor blue();
QColor green();
QColor orange();
QColor red();
QColor purple();
QColor teal();
QColor accent();
QColor secondary();
// The same colour at a given opacity (0 to 1).
QColor withOpacity(QColor colour, double opacity);
// Gives a label (or any widget) this text colour on window and on content backgrounds alike.
void setTextColour(QWidget* widget, const QColor& colour);
} // namespace colors

// Text styles, scaled from the application font so that the whole interface follows the user's font size.
namespace textStyles {
QFont body();
QFont headline();
QFont subheadline();
QFont caption();
QFont caption2();
QFont title();
// The application font at a point size relative to a 13-point body text (13 gives the body size).
QFont scaled(double points, QFont::Weight weight = QFont::Normal);
} // namespace textStyles

} // namespace kv
