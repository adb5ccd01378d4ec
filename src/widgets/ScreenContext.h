// SPDX-License-Identifier: MIT
#pragma once

#include "widgets/PaceClock.h"

namespace kv {

class FileRevealer;
class ModelRegistry;
class Preferences;

// What a tool screen is given when the main window creates it: the process's workflow models (the screen
// attaches to its tool's model and never owns it), the preferences store and the desktop services it uses.
struct ScreenContext {
    ModelRegistry& models;
    Preferences& preferences;
    FileRevealer& revealer;
    // What the screen's drawing is paced by while a run changes it many times a second.
    PaceClock& clock = PaceClock::steady();
};

} // namespace kv
