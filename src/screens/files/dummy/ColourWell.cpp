// SPDX-License-Identifier: MIT
#include "screens/files/dummy/ColourWell.h"

#include "platform/Localization.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

namespace kv {

// The size is fixed at 52 × 26, and a click opens the colour chooser.
ColourWell::ColourWell(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("colourWell"));
    setFixedSize(52, 26);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(L("dummy_background_color_label"));
    connect(this, &QToolButton::clicked, this, &ColourWell::openChooser);
}

// Setting the same colour skips the repaint; this method never emits `colourChosen`, so only a
// colour picked in the chooser announces itself.
void ColourWell::setColour(const QColor& colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void ColourWell::openChooser() {
    // While a chooser is held, a further click brings that one forward instead of opening a
    // second.
    if (m_chooser) {
        m_chooser->raise();
        m_chooser->activateWindow();
        return;
    }
    // Parented to the window and opened with `open()`, the dialog deletes itself when closed.
    auto* chooser = new QColorDialog(m_colour, window());
    chooser->setObjectName(QStringLiteral("colourChooser"));
    chooser->setOption(QColorDialog::ShowAlphaChannel, true);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    // An invalid colour is ignored, so neither the well nor listeners of `colourChosen` see it.
    connect(chooser, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
        if (!colour.isValid())
            return;
        setColour(colour);
        Q_EMIT colourChosen(colour);
    });
    m_chooser = chooser;
    chooser->open();
}

void ColourWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it draws sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, 5, 5);
    painter.fillPath(outline, palette().color(QPalette::Button));
    // A checkerboard under the swatch, so a see-through colour shows as one.
    const QRectF swatch = frame.adjusted(4, 4, -4, -4);
    QPainterPath swatchPath;
    swatchPath.addRoundedRect(swatch, 3, 3);
    painter.save();
    painter.setClipPath(swatchPath);
    const int cell = 5;
    // The cell shade follows the parity of the summed cell indexes: x 10, y 5 gives 2 + 1 = 3,
    // odd, so grey; x 10, y 10 gives 4, so white.
    for (int y = int(swatch.top()); y < swatch.bottom(); y += cell)
        for (int x = int(swatch.left()); x < swatch.right(); x += cell)
            painter.fillRect(x, y, cell, cell, ((x / cell + y / cell) % 2) ? QColor(204, 204, 204) : Qt::white);
    painter.fillRect(swatch, m_colour);
    painter.restore();
    const bool focused = option.state & QStyle::State_HasFocus;
    // A focused well gets a two-pixel outline in the highlight colour; otherwise the outline is
    // one pixel in the palette's mid colour.
    painter.setPen(QPen(focused ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid), focused ? 2 : 1));
    painter.drawPath(outline);
}

} // namespace kv
