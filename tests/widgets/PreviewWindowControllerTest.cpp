// SPDX-License-Identifier: MIT
#include "widgets/PreviewWindowController.h"

#include "support/Patience.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Runs only the pending deferred deletes, so QPointers to windows that freed themselves with
// deleteLater turn null.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// show takes the content, a title, a resizable flag, a width and a height; a second show replaces
// the first window, and window() reports only the newest.
TEST(PreviewWindowController, ShowsOneWindowAtATime) {
    kv::PreviewWindowController controller;
    EXPECT_EQ(controller.window(), nullptr);

    controller.show(new QLabel(QStringLiteral("first")), QStringLiteral("First"), true, 800, 600);
    QPointer<QWidget> first = controller.window();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("First"));
    EXPECT_EQ(first->size(), QSize(800, 600));

    controller.show(new QLabel(QStringLiteral("second")), QStringLiteral("Second"), true, 600, 400);
    QPointer<QWidget> second = controller.window();
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    // Either outcome passes: the first window may already be gone or only hidden, as long as it is
    // not still showing.
    EXPECT_TRUE(!first || !first->isVisible()) << "the first window closed before the second opened";
    flushDeletes();
    EXPECT_FALSE(first) << "a closed window frees itself";
    EXPECT_EQ(second->size(), QSize(600, 400));
}

// A close by the user must clear controller.window() at once, before the deferred delete frees the
// window.
TEST(PreviewWindowController, ForgetsAWindowTheUserClosed) {
    kv::PreviewWindowController controller;
    controller.show(new QLabel, QStringLiteral("Preview"), true, 800, 600);
    QPointer<QWidget> window = controller.window();
    ASSERT_TRUE(window);
    window->close();
    EXPECT_EQ(controller.window(), nullptr);
    flushDeletes();
    EXPECT_FALSE(window);
    // Showing again after a close works as from the start.
    controller.show(new QLabel, QStringLiteral("Again"), true, 800, 600);
    EXPECT_NE(controller.window(), nullptr);
    // Closed so no window outlives the test.
    controller.window()->close();
}

// Resizable: minimum 400 by 300 and a maximum width above the 800 asked for, plus a minimise
// button; fixed: minimum and maximum both 480 by 320, no minimise or maximise, but a close button.
TEST(PreviewWindowController, ResizableWindowsHaveAMinimumAndFixedOnesNoResizeOrMinimise) {
    kv::PreviewWindowController controller;
    controller.show(new QLabel, QStringLiteral("Preview"), true, 800, 600);
    QWidget* resizable = controller.window();
    EXPECT_EQ(resizable->minimumSize(), QSize(400, 300));
    EXPECT_GT(resizable->maximumWidth(), 800);
    EXPECT_TRUE(resizable->windowFlags() & Qt::WindowMinimizeButtonHint);

    controller.show(new QLabel, QStringLiteral("About"), false, 480, 320);
    QWidget* fixed = controller.window();
    EXPECT_EQ(fixed->minimumSize(), QSize(480, 320));
    EXPECT_EQ(fixed->maximumSize(), QSize(480, 320));
    EXPECT_FALSE(fixed->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(fixed->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(fixed->windowFlags() & Qt::WindowCloseButtonHint);
    fixed->close();
}

// The second controller's show must leave the first controller's window open, so the one-window
// rule applies per controller.
TEST(PreviewWindowController, TwoControllersKeepTheirOwnWindows) {
    kv::PreviewWindowController about;
    kv::PreviewWindowController preview;
    about.show(new QLabel, QStringLiteral("About"), false, 480, 320);
    preview.show(new QLabel, QStringLiteral("Preview"), true, 800, 600);
    ASSERT_NE(about.window(), nullptr);
    EXPECT_TRUE(about.window()->isVisible());
    EXPECT_TRUE(preview.window()->isVisible());
    about.window()->close();
    preview.window()->close();
}

// When the controller is destroyed, its window stays open and still frees itself when closed.
TEST(PreviewWindowController, DestroyingTheControllerLeavesItsWindowOpen) {
    QPointer<QWidget> window;
    {
        kv::PreviewWindowController controller;
        controller.show(new QLabel, QStringLiteral("Preview"), true, 800, 600);
        window = controller.window();
    }
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close(); // its close no longer reaches a controller
    flushDeletes();
    EXPECT_FALSE(window);
}

// The window is made active so the field can take the focus and the typed keys; the spy starts
// after typing, so only the emission caused by the close is counted.
TEST(PreviewWindowController, ClosingEndsEditingInTheWindowFirst) {
    kv::PreviewWindowController controller;
    auto* content = new QWidget;
    auto* field = new QLineEdit(content);
    (new QVBoxLayout(content))->addWidget(field);
    controller.show(content, QStringLiteral("Preview"), true, 800, 600);
    QApplication::setActiveWindow(controller.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window(), kv::test::patienceMs));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("typed"));
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    controller.window()->close();
    EXPECT_EQ(finished.count(), 1);
}

} // namespace

// Escape and Ctrl+W must close and free the window and clear the controller's pointer, while a
// plain W must do neither, since it goes into the line edit as typing.
TEST(PreviewWindowController, EscapeAndCtrlWCloseTheWindowAndItsControllerForgetsIt) {
    struct Case {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Case cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, true},
        {"W alone", Qt::Key_W, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        // Tags each failure with its key, as the loop would otherwise hide which case failed.
        SCOPED_TRACE(c.label);
        kv::PreviewWindowController controller;
        auto* content = new QLineEdit;
        controller.show(content, QStringLiteral("Preview"), true, 500, 400);
        QPointer<QWidget> window = controller.window();
        ASSERT_FALSE(window.isNull());
        // The key reaches the control that has the focus first, as a person's key press would.
        content->setFocus();
        QTest::keyClick(content, c.key, c.modifiers);
        flushDeletes();
        EXPECT_EQ(window.isNull(), c.closes);
        EXPECT_EQ(controller.window() == nullptr, c.closes);
        // Only the W case leaves a window open; it is closed so it does not outlive its case.
        if (window)
            window->close();
    }
}
