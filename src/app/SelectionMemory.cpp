// SPDX-License-Identifier: MIT
#include "app/SelectionMemory.h"

#include "platform/Preferences.h"

#include <QDateTime>

#include <cmath>

namespace kv {

// The clock turns Qt's milliseconds since the epoch into seconds, keeping the fraction, so it is
// in the same unit as kAutoResetSeconds and the stored timestamp.
SelectionMemory::Clock SelectionMemory::systemClock() {
    return [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
}

SelectionMemory::SelectionMemory(Preferences& preferences, Clock clock)
    : m_preferences(preferences), m_clock(std::move(clock)) {}

bool SelectionMemory::shouldResetSelection() const {
    const double stored = m_preferences.doubleValue(QLatin1String(kTimestampKey)).value_or(0.0);
    // A stored time that is no finite number is as good as none.
    if (stored == 0.0 || !std::isfinite(stored))
        return true;
    // The test is strictly greater, so a selection exactly seven days old is kept. For example,
    // stored 1000 and now 605800 gives 604800, which is not greater. A stored time in the future
    // gives a negative difference and is never reset.
    return m_clock() - stored > kAutoResetSeconds;
}

SidebarItem SelectionMemory::restoreSelection() {
    if (!shouldResetSelection()) {
        const QString stored =
            m_preferences.stringValue(QLatin1String(kItemKey)).value_or(rawValue(SidebarItem::ImageCompress));
        if (const std::optional<SidebarItem> item = sidebarItemFromRawValue(stored))
            return *item;
    }
    // Writing the default back also stamps the current time, so the next window finds a valid and
    // fresh entry.
    persistSelection(SidebarItem::ImageCompress);
    return SidebarItem::ImageCompress;
}

void SelectionMemory::persistSelection(SidebarItem item) {
    m_preferences.setString(QLatin1String(kItemKey), rawValue(item));
    m_preferences.setDouble(QLatin1String(kTimestampKey), m_clock());
}

} // namespace kv
