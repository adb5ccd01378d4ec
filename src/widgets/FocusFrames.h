// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <QSlider>

class QPainter;

namespace kv {

// The keyboard's focus shown as clearly on every control: a ring in the accent colour, two pixels wide, just
// inside the widget's edges (as the tables and the sidebar outline their current row). Painted over what the
// widget drew, on a widget that has the focus; nothing otherwise.
void paintFocusRing(QWidget& widget);

// Controls whose keyboard focus the style would show too faintly to be seen.

// Multi-line text drawn with the frame of a one-line text field, the focus frame included: the style gives a
// text area a plain panel that looks the same with and without the keyboard on it.
class MultiLineField : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MultiLineField(QWidget* parent = nullptr);

    // The room between the widget's edges and its text: the frame and the margins inside it.
    QMargins frameMargins() const;

protected:
    bool event(QEvent* event) override;
};

// A slider outlined while it has the keyboard, as the tables, the sidebar and the switches are: the style
// marks only the thumb's edge.
class FocusRingSlider : public QSlider {
    Q_OBJECT
public:
    explicit FocusRingSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void initStyleOption(QStyleOptionSlider* option) const override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv
