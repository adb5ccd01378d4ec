// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

namespace kv {

class Preferences;

// The one "settings_panel_visible" preference of all file-list screens (true when absent). Every screen
// that shows a panel listens to the process-wide notifier, so hiding the panel in one window hides it in
// every other screen at once, and the stored value carries it over a restart.
class PanelVisibility : public QObject {
    Q_OBJECT
public:
    static constexpr const char* key = "settings_panel_visible";

    static bool isVisible(const Preferences& preferences);
    // Stores the value and tells every screen.
    static void setVisible(Preferences& preferences, bool visible);
    static PanelVisibility& notifier();

Q_SIGNALS:
    void changed(bool visible);

private:
    PanelVisibility() = default;
};

} // namespace kv
