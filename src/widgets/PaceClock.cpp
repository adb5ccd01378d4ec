// SPDX-License-Identifier: MIT
#include "widgets/PaceClock.h"

#include <QElapsedTimer>

#include <algorithm>

namespace kv {
namespace {

// The process's real clock: its time passes on its own, so a PaceTimer on it waits on its wall
// QTimer rather than on moved().
class SteadyClock final : public PaceClock {
public:
    // Started on construction, so now() counts milliseconds from when the clock was made;
    // QElapsedTimer never runs backwards.
    SteadyClock() { m_start.start(); }
    qint64 now() const override { return m_start.elapsed(); }
    bool passesByItself() const override { return true; }

private:
    QElapsedTimer m_start;
};

} // namespace

PaceClock& PaceClock::steady() {
    // Built on the first call and shared by every later caller.
    static SteadyClock clock;
    return clock;
}

PaceTimer::PaceTimer(PaceClock& clock, QObject* parent) : QObject(parent), m_clock(clock) {
    m_wall.setSingleShot(true);
    connect(&m_wall, &QTimer::timeout, this, &PaceTimer::check);
    // A clock whose time does not pass by itself wakes its timers only through moved().
    connect(&clock, &PaceClock::moved, this, &PaceTimer::check);
}

void PaceTimer::start(qint64 delayMs) {
    // A negative delay counts as zero: the timer is due at once and times out at its next check.
    m_due = m_clock.now() + std::max<qint64>(delayMs, 0);
    if (m_clock.passesByItself())
        m_wall.start(int(std::max<qint64>(delayMs, 0)));
}

void PaceTimer::stop() {
    m_due.reset();
    m_wall.stop();
}

void PaceTimer::check() {
    if (!m_due)
        return;
    // A wall timer may wake a little early; it then waits out the rest.
    const qint64 left = *m_due - m_clock.now();
    if (left > 0) {
        if (m_clock.passesByItself())
            m_wall.start(int(left));
        return;
    }
    // Cleared before the signal, so isActive() is false in the slots and a start() made from a
    // slot keeps its new due time.
    m_due.reset();
    Q_EMIT timeout();
}

} // namespace kv
