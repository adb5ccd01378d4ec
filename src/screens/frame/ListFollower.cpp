// SPDX-License-Identifier: MIT
#include "screens/frame/ListFollower.h"

#include "screens/frame/FileListScreen.h"
#include "workflows/FileListStore.h"

#include <algorithm>

namespace kv {

ListFollower::ListFollower(FileListStore& list, FileListScreen& screen, PaceClock& clock, QObject* parent)
    : QObject(parent), m_list(list), m_screen(screen), m_clock(clock), m_timer(clock) {
    connect(&m_timer, &PaceTimer::timeout, this, &ListFollower::bringUpToDate);
    connect(&list, &FileListStore::itemChanged, this, &ListFollower::changed);
    connect(&list, &FileListStore::appended, this, &ListFollower::appended);
    connect(&list, &FileListStore::reset, this, &ListFollower::wasReset);
}

void ListFollower::setPace(int intervalMs) {
    // Negative paces count as 0; turning pacing off stops any waiting timer and passes on what was
    // gathered at once.
    m_interval = std::max(0, intervalMs);
    if (m_interval == 0) {
        m_timer.stop();
        bringUpToDate();
    }
}

void ListFollower::changed(int row) {
    m_changedRows.insert(row);
    gathered();
}

void ListFollower::appended() {
    m_appended = true;
    gathered();
}

void ListFollower::wasReset() {
    // A reset renumbers the rows: what was gathered no longer names them.
    m_timer.stop();
    m_changedRows.clear();
    m_appended = false;
    // The whole table is redrawn and counts as an update, so the next change's interval is
    // measured from now.
    m_screen.refresh();
    ++m_updates;
    m_lastUpdate = m_clock.now();
}

void ListFollower::gathered() {
    // Before any update a full interval counts as elapsed, so the first change goes through at
    // once. With an interval of 100, a last update at 1000 and a change at 1030, since is 30: the
    // timer starts for 70, and changes before it fires only gather.
    const qint64 since = m_lastUpdate ? m_clock.now() - *m_lastUpdate : m_interval;
    if (since >= m_interval) {
        m_timer.stop();
        bringUpToDate();
    } else if (!m_timer.isActive()) {
        m_timer.start(m_interval - since);
    }
}

void ListFollower::bringUpToDate() {
    // Nothing gathered: no refresh and no update counted.
    if (!m_appended && m_changedRows.isEmpty())
        return;
    // New rows first: a changed row the table does not show yet arrives with its latest content.
    if (m_appended)
        m_screen.refreshAppended();
    QList<int> rows(m_changedRows.cbegin(), m_changedRows.cend());
    std::sort(rows.begin(), rows.end());
    // Cleared before the rows are refreshed, so changes reported from here on wait for the next
    // update.
    m_appended = false;
    m_changedRows.clear();
    for (const int row : rows)
        m_screen.refreshRow(row);
    ++m_updates;
    m_lastUpdate = m_clock.now();
}

} // namespace kv
