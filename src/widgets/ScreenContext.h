// SPDX-License-Identifier: MIT
#pragma once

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
};

} // namespace kv
