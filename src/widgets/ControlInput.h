// SPDX-License-Identifier: MIT
#pragma once

namespace kv {

// How the controls of every window take input beyond their own defaults: Return presses a focused button
// (ButtonKeys), the wheel scrolls past controls that do not have the focus (WheelGuard) and long tooltips wrap
// (ToolTipWrapper). Installs these on the application once; the screens call it as they are built, later
// calls do nothing.
void installControlInput();

} // namespace kv
