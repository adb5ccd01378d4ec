// SPDX-License-Identifier: MIT
#pragma once

#include "widgets/PaceClock.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace kv {

// Draws a window at a steady pace while a run changes it hundreds of times a second: its repaints are held to
// one per interval, each showing everything that changed since the last, so that drawing never costs the run
// more than a fraction of its time. What the window shows is at most one interval old; once paced no more,
// the window is drawn at once. The interval is measured on the clock the pacer is given.
class PaintPacer : public QObject {
    Q_OBJECT
public:
    explicit PaintPacer(PaceClock& clock = PaceClock::steady(), QObject* parent = nullptr);
    ~PaintPacer() override;

    // Paces `window` (a top-level widget), drawing it at most once per `intervalMs`, until stop(); another
    // window stops being paced.
    void start(QWidget* window, int intervalMs);
    void stop();
    bool isPacing() const { return m_window != nullptr; }
    // Repaints drawn and held since the pacer was made (for tests and benchmarks).
    int drawn() const { return m_drawn; }
    int held() const { return m_heldCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    PaceClock& m_clock;
    int m_interval = 40;
    QPointer<QWidget> m_window;
    qint64 m_lastDrawn = 0;
    PaceTimer m_timer;
    bool m_holding = false;
    int m_drawn = 0;
    int m_heldCount = 0;
};

} // namespace kv
