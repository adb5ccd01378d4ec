// SPDX-License-Identifier: MIT
#pragma once

#include "widgets/PaceClock.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace kv {

class FileListScreen;
class FileListStore;

// Keeps a screen's table in step with its list, row by row: at once, or while paced (a run that changes the list
// hundreds of times a second) at most once per interval, each time with every change since. The table then
// costs a run what drawing it at a steady pace costs, however fast the run goes. The interval is measured on the
// clock the follower is given.
class ListFollower : public QObject {
    Q_OBJECT
public:
    ListFollower(FileListStore& list, FileListScreen& screen, PaceClock& clock, QObject* parent = nullptr);

    // 0: every change reaches the table at once. Ending a pace brings the table up to date.
    void setPace(int intervalMs);
    int pace() const { return m_interval; }
    // How many times the table was brought up to date (for tests and benchmarks).
    int updates() const { return m_updates; }

private:
    void changed(int row);
    void appended();
    void wasReset();
    void gathered();
    void bringUpToDate();

    FileListStore& m_list;
    FileListScreen& m_screen;
    PaceClock& m_clock;
    int m_interval = 0;
    PaceTimer m_timer;
    std::optional<qint64> m_lastUpdate;
    QSet<int> m_changedRows;
    bool m_appended = false;
    int m_updates = 0;
};

} // namespace kv
