// SPDX-License-Identifier: MIT
// Timers on a pace clock time out when their clock reaches the time they were started for: never before, by
// itself on the steady clock, and on a clock the test moves, only as it moves.
#include "support/ManualPaceClock.h"
#include "support/Patience.h"
#include "widgets/PaceClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using kv::PaceClock;
using kv::PaceTimer;

namespace {

TEST(PaceTimer, OnTheSteadyClockTimesOutByItselfAndNeverEarly) {
    PaceClock& clock = PaceClock::steady();
    PaceTimer timer(clock);
    QSignalSpy timedOut(&timer, &PaceTimer::timeout);
    const qint64 started = clock.now();
    timer.start(30);
    EXPECT_TRUE(timer.isActive());
    // Only a hang reaches the limit; how late the timer is depends on the machine and is not judged.
    ASSERT_TRUE(timedOut.wait(kv::test::patienceMs));
    EXPECT_GE(clock.now() - started, 30);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timedOut.size(), 1);
}

TEST(PaceTimer, OnAClockMovedByHandTimesOutOnlyWhenTheClockReachesItsTime) {
    kv::test::ManualPaceClock clock;
    PaceTimer timer(clock);
    QSignalSpy timedOut(&timer, &PaceTimer::timeout);
    timer.start(40);
    clock.advance(39);
    EXPECT_TRUE(timedOut.isEmpty());
    clock.advance(1);
    EXPECT_EQ(timedOut.size(), 1);
    EXPECT_FALSE(timer.isActive());
    clock.advance(100);
    EXPECT_EQ(timedOut.size(), 1) << "a single-shot timer times out once";

    // Starting again counts from the clock's time then; a stopped timer never times out.
    timer.start(40);
    clock.advance(20);
    timer.start(40);
    clock.advance(20);
    EXPECT_EQ(timedOut.size(), 1);
    clock.advance(20);
    EXPECT_EQ(timedOut.size(), 2);
    timer.start(10);
    timer.stop();
    clock.advance(100);
    EXPECT_EQ(timedOut.size(), 2);
}

} // namespace
