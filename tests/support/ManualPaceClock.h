// SPDX-License-Identifier: MIT
#pragma once

#include "widgets/PaceClock.h"

namespace kv::test {

// A pace clock that stands still until the test moves it: a pacer on it lets through what the time the test
// says has passed allows, however fast or slow the machine runs the test.
class ManualPaceClock : public PaceClock {
public:
    qint64 now() const override { return m_now; }
    bool passesByItself() const override { return false; }
    // Moves the clock on; timers that are due by then time out at once.
    void advance(qint64 milliseconds) {
        m_now += milliseconds;
        Q_EMIT moved();
    }

private:
    qint64 m_now = 1000;
};

} // namespace kv::test
