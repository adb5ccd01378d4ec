// SPDX-License-Identifier: MIT
#pragma once

#include "app/Sidebar.h"

#include <functional>

namespace kv {

class Preferences;

// Remembers the tool last selected in any main window, so a new window opens on it, for a week.
class SelectionMemory {
public:
    static constexpr const char* kItemKey = "selected_sidebar_item";
    static constexpr const char* kTimestampKey = "selected_sidebar_timestamp";
    // Seven days, in seconds: an older selection is forgotten.
    static constexpr double kAutoResetSeconds = 604800.0;

    // Seconds since 1970-01-01 00:00:00 UTC.
    using Clock = std::function<double()>;
    static Clock systemClock();

    SelectionMemory(Preferences& preferences, Clock clock);

    // No stored time (or 0), or a stored time more than seven days ago. A time in the future is kept.
    bool shouldResetSelection() const;
    // The tool a new window opens on. A forgotten or unknown stored tool stores Image Compress and now.
    SidebarItem restoreSelection();
    // Stores the tool and now.
    void persistSelection(SidebarItem item);

private:
    Preferences& m_preferences;
    Clock m_clock;
};

} // namespace kv
