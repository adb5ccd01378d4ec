// SPDX-License-Identifier: MIT
// A person moving with Tab sees which switch has the keyboard, whether it is on or off: an "on" switch is filled
// with the accent colour, so a ring in that colour drawn over its track would vanish into it.
#include "screens/frame/SettingsPanel.h"

#include "support/Patience.h"
#include "support/VisibleChange.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using kv::test::clearlyChangedPixels;

class SwitchFocus : public ::testing::TestWithParam<bool> {};

TEST_P(SwitchFocus, TheFocusedSwitchIsOutlinedAllRound) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* start = new QPushButton(QStringLiteral("Start"), &window);
    auto* toggle = new kv::SwitchButton(&window);
    column->addWidget(start);
    column->addWidget(toggle);
    toggle->setChecked(GetParam());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kv::test::patienceMs));
    start->setFocus(Qt::OtherFocusReason);

    const QRect area(toggle->mapTo(&window, QPoint(0, 0)), toggle->size());
    const QImage unfocused = window.grab(area).toImage();
    QTest::keyClick(start, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), toggle);
    const QImage focused = window.grab(area).toImage();
    // At least a one-pixel line along every edge of the switch.
    EXPECT_GE(clearlyChangedPixels(focused, unfocused), 2 * (toggle->width() + toggle->height()));
    EXPECT_EQ(toggle->isChecked(), GetParam()) << "Tab only moves the focus";
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, SwitchFocus, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

} // namespace
