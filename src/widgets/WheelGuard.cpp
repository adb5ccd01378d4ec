// SPDX-License-Identifier: MIT
#include "widgets/WheelGuard.h"

#include "widgets/NumericStepperField.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace kv {
namespace {

// The control a wheel event over `widget` would change: the widget or the control it is part of.
QWidget* valueControlAt(QWidget* widget) {
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (WheelGuard::changesValueOnWheel(candidate))
            return candidate;
        if (candidate->isWindow())
            break;
    }
    return nullptr;
}

bool hasFocusWithin(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

bool WheelGuard::changesValueOnWheel(const QWidget* widget) {
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const NumericStepperField*>(widget))
        return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Polish) {
        // Focus by wheel would hand the value to the wheel at once; a click or Tab still focuses.
        if (changesValueOnWheel(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    QWidget* control = valueControlAt(widget);
    if (!control || hasFocusWithin(control))
        return false;
    // The control sits the turn out; the areas around it get the wheel, innermost first, until one of them
    // can scroll.
    auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* area = control->parentWidget(); area; area = area->parentWidget()) {
        QWheelEvent passed(area->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                           wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                           wheel->inverted(), wheel->source(), wheel->pointingDevice());
        passed.setAccepted(true);
        // Taken only when handled and accepted, as Qt passes a wheel on (a scrolling area's frame answers
        // false and leaves the scrolling to its viewport).
        const bool handled = QCoreApplication::sendEvent(area, &passed);
        if ((handled && passed.isAccepted()) || area->isWindow())
            break;
    }
    wheel->accept();
    return true;
}

} // namespace kv
