// SPDX-License-Identifier: MIT
#include "widgets/ButtonKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace kv {

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    // Every event the filter does not handle returns false, so it goes on to its target unchanged.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // The keypad flag is masked out so keypad Enter counts. Any real modifier, such as
    // Shift+Return, is left to the widget.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(static_cast<QWidget*>(watched));
    if (!button || !button->hasFocus() || !button->isEnabled())
        return false;
    // A held key presses once.
    if (!key->isAutoRepeat())
        button->click();
    // An auto-repeat press is eaten as well, so a held key never reaches the dialog's default
    // button.
    return true;
}

} // namespace kv
