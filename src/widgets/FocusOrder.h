// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

class QWidget;

namespace kv::focusorder {

// Tab moves through the controls of a window in the order a person reads them: layouts from top to bottom
// and from the leading to the trailing edge, whatever order the widgets were made in. So a control made
// later (a panel section rebuilt, a row added) still takes its place on screen, not the end of the chain.
// A list or table is one stop (the arrow keys move inside it); a plain scrolling area is no stop of its own,
// its controls are; hidden, disabled and click-only controls are skipped.

// The stops under `root`, in that order.
QList<QWidget*> tabStops(QWidget* root);

// Moves the keyboard focus from the focused control to the next (or previous) stop under `root` and scrolls
// it into view. At either end it goes round when `wrap` is true, and otherwise leaves the focus alone and
// answers false (the focus then leaves `root` the usual way). False as well when the focus is not under
// `root`.
bool moveFocus(QWidget* root, bool next, bool wrap);

// Scrolls every scrolling area around `widget` so that the widget is in sight.
void ensureVisible(QWidget* widget);

} // namespace kv::focusorder
