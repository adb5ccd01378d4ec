// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QWidget;

namespace kv {

// The mouse wheel over a settings panel or a list scrolls it: a combo box, a slider or a number field that
// the pointer happens to pass over while scrolling keeps its value. Such a control takes the wheel only
// while it has the keyboard focus (after a click or Tab), and the wheel alone never gives it the focus.
// Installed on the application (installControlInput()), it covers every window, so screens and sheets
// need no code of their own.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the wheel changes this control's value (and so needs the guard).
    static bool changesValueOnWheel(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kv
