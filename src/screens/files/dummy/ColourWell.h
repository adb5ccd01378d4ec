// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPointer>
#include <QToolButton>

#include <QColorDialog>

namespace kv {

// A swatch of the chosen colour that opens the desktop's colour chooser (opacity included) when pressed.
// It shows the colour it is given and reports the user's choice through `colourChosen`.
class ColourWell : public QToolButton {
    Q_OBJECT
public:
    explicit ColourWell(QWidget* parent = nullptr);

    const QColor& colour() const { return m_colour; }
    // Shows a colour set elsewhere; reports nothing.
    void setColour(const QColor& colour);
    // The open chooser, or nullptr.
    QColorDialog* chooser() const { return m_chooser; }

Q_SIGNALS:
    void colourChosen(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openChooser();

    QColor m_colour;
    QPointer<QColorDialog> m_chooser;
};

} // namespace kv
