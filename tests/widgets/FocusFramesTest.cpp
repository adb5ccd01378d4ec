// SPDX-License-Identifier: MIT
// The focus a person moving with Tab can see: the multi-line field is framed as a one-line field is, and the
// slider is outlined as a whole, not only at its thumb.
#include "widgets/FocusFrames.h"

#include "support/Patience.h"
#include "support/VisibleChange.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using kv::test::clearlyChangedPixels;

// A window of the controls in Tab order, after a button where the keyboard starts.
class FocusFrames : public ::testing::Test {
protected:
    void SetUp() override {
        auto* column = new QVBoxLayout(&window);
        start = new QPushButton(QStringLiteral("Start"), &window);
        line = new QLineEdit(&window);
        multi = new kv::MultiLineField(&window);
        slider = new kv::FocusRingSlider(Qt::Horizontal, &window);
        for (QWidget* widget : {static_cast<QWidget*>(start), static_cast<QWidget*>(line),
                                static_cast<QWidget*>(multi), static_cast<QWidget*>(slider)})
            column->addWidget(widget);
        multi->setTabChangesFocus(true);
        multi->setFixedHeight(60);
        line->setFixedHeight(60);
        slider->setFocusPolicy(Qt::StrongFocus);
        slider->setRange(0, 100);
        slider->setValue(40);
        window.resize(300, 260);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kv::test::patienceMs));
        start->setFocus(Qt::OtherFocusReason);
    }

    // How the control looks with the keyboard on it (reached with Tab from the control before it) and after
    // Tab has moved on, as two images of the control's own area of the window.
    std::pair<QImage, QImage> withAndWithoutFocus(QWidget* control) {
        for (int step = 0; step < 4 && QApplication::focusWidget() != control; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), control);
        const QRect area(control->mapTo(&window, QPoint(0, 0)), control->size());
        const QImage focused = window.grab(area).toImage();
        QTest::keyClick(control, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), control);
        return {focused, window.grab(area).toImage()};
    }

    QWidget window;
    QPushButton* start = nullptr;
    QLineEdit* line = nullptr;
    kv::MultiLineField* multi = nullptr;
    kv::FocusRingSlider* slider = nullptr;
};

TEST_F(FocusFrames, TheMultiLineFieldShowsTheFocusAsAOneLineFieldDoes) {
    const auto [lineFocused, lineUnfocused] = withAndWithoutFocus(line);
    const auto [multiFocused, multiUnfocused] = withAndWithoutFocus(multi);
    ASSERT_EQ(line->size(), multi->size());
    const int lineChange = clearlyChangedPixels(lineFocused, lineUnfocused);
    ASSERT_GT(lineChange, line->width()) << "the one-line field shows its focus frame";
    // The same frame: its edges change as the one-line field's do, and look the same in both states.
    EXPECT_GE(clearlyChangedPixels(multiFocused, multiUnfocused), lineChange * 9 / 10);
    const QRect edge(0, 0, line->width(), 2);
    EXPECT_EQ(clearlyChangedPixels(multiFocused.copy(edge), lineFocused.copy(edge)), 0);
    EXPECT_EQ(clearlyChangedPixels(multiUnfocused.copy(edge), lineUnfocused.copy(edge)), 0);
}

TEST_F(FocusFrames, TheSliderIsOutlinedAllRound) {
    const auto [focused, unfocused] = withAndWithoutFocus(slider);
    // At least a one-pixel line along every edge, far more than an outline of the thumb alone.
    EXPECT_GE(clearlyChangedPixels(focused, unfocused), 2 * (slider->width() + slider->height()));
}

} // namespace
