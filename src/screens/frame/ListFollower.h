// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace kv {

class FileListScreen;
class FileListStore;

// Keeps a screen's table in step with its list, row by row: at once, or while paced (a run that changes the list
// hundreds of times a second) at most once per interval, each time with every change since. The table then
// costs a run what drawing it at a steady pace costs, however fast the run goes.
class ListFollower : public QObject {
    Q_OBJECT
public:
    ListFollower(FileListStore& list, FileListScreen& screen, QObject* parent = nullptr);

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
    int m_interval = 0;
    QTimer m_timer;
    QElapsedTimer m_sinceUpdate;
    QSet<int> m_changedRows;
    bool m_appended = false;
    int m_updates = 0;
};

} // namespace kv
