// SPDX-License-Identifier: MIT
// The pacer holds a window's repaints to one per interval of its clock, each showing every change since, and
// draws what it held once it stops.
#include "support/ManualPaceClock.h"
#include "support/Patience.h"
#include "widgets/PaintPacer.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class PaintPacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kv::test::patienceMs));
        settle();
    }
    // Delivers whatever is waiting, as the event loop would.
    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Marks the window changed and lets its update request through the pacer; the paints that followed.
    int changeWindow() {
        const int before = window.paints;
        window.update();
        settle();
        return window.paints - before;
    }

    CountingWindow window;
    kv::test::ManualPaceClock clock;
    kv::PaintPacer pacer{clock};
};

TEST_F(PaintPacerTest, RepaintsAtMostOncePerIntervalOfItsClock) {
    ASSERT_EQ(changeWindow(), 1) << "an unpaced window is drawn at once";
    pacer.start(&window, 40);
    for (int change = 0; change < 5; ++change)
        EXPECT_EQ(changeWindow(), 0) << "drawn within the interval, change " << change;
    EXPECT_GE(pacer.held(), 1);

    // The held repaint comes when the clock reaches the interval, not before, and without a further change.
    const int held = window.paints;
    clock.advance(39);
    settle();
    EXPECT_EQ(window.paints, held) << "drawn before the interval ended";
    clock.advance(1);
    settle();
    EXPECT_EQ(window.paints - held, 1);
    EXPECT_EQ(pacer.drawn(), 1);

    // A change right after a repaint waits its interval again.
    EXPECT_EQ(changeWindow(), 0);
    clock.advance(40);
    settle();
    EXPECT_EQ(pacer.drawn(), 2);

    // A change after a quiet interval is drawn at once.
    clock.advance(40);
    EXPECT_EQ(changeWindow(), 1);
}

TEST_F(PaintPacerTest, StoppingDrawsWhatWasHeldAndThenDrawsAtOnce) {
    pacer.start(&window, 40);
    EXPECT_EQ(changeWindow(), 0);
    const int held = window.paints;
    pacer.stop();
    settle();
    EXPECT_EQ(window.paints - held, 1) << "what was held is drawn when pacing stops";
    EXPECT_FALSE(pacer.isPacing());
    EXPECT_EQ(changeWindow(), 1);
    // The timer of the held repaint is gone with the pacing.
    clock.advance(40);
    settle();
    EXPECT_EQ(window.paints - held, 2);
}

} // namespace
