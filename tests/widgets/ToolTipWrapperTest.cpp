// SPDX-License-Identifier: MIT
#include "widgets/ControlInput.h"
#include "widgets/ToolTipWrapper.h"

#include "support/Patience.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using kv::ToolTipWrapper;

namespace {

// The tooltip on screen now, if any.
QLabel* shownTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return static_cast<QLabel*>(widget);
    }
    return nullptr;
}

int widestLine(const QString& text, const QFont& font) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(line));
    return widest;
}

// A camera's name for a file: 214 characters without a space.
const QString kLongName = QStringLiteral("IMG_") + QString(206, QLatin1Char('x')) + QStringLiteral(".jpg");

TEST(ToolTipWrapper, WrapsBetweenWordsAndWithinWordsTooLongForALine) {
    const QFont font = QToolTip::font();
    const int width = 200;
    struct Case {
        const char* name;
        QString text;
        bool wraps;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Add files"), false},
        {"sentence", QStringLiteral("Renaming \"a.txt\" to \"b.txt\" was cut short when the tool stopped, and the "
                                    "file is under neither name now."),
         true},
        {"name without spaces", kLongName, true},
        {"own line breaks", QStringLiteral("first line\nsecond line"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wrapped = ToolTipWrapper::wrapped(c.text, font, width);
        EXPECT_LE(widestLine(wrapped, font), width);
        EXPECT_EQ(wrapped.count('\n') > c.text.count('\n'), c.wraps);
        if (!c.wraps) {
            EXPECT_EQ(wrapped, c.text);
        }
        // Nothing is lost but the spaces a line was broken at.
        QString joined = wrapped;
        QString original = c.text;
        EXPECT_EQ(joined.remove('\n').remove(' '), original.remove('\n').remove(' '));
    }
}

class ToolTipsOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        kv::installControlInput();
        widget.resize(300, 100);
        widget.move(QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(400, 200));
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, kv::test::patienceMs));
    }
    void TearDown() override { QToolTip::hideText(); }

    QWidget widget;
};

// A long tooltip, whoever shows it (a widget's own tooltip, or code that calls QToolTip), is wrapped to the
// widest a tooltip gets, whole and on the screen.
TEST_F(ToolTipsOnScreen, ALongNameIsWrappedOntoTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QFont font = QToolTip::font();
    ASSERT_GT(QFontMetrics(font).horizontalAdvance(kLongName), screen.width());
    struct Case {
        const char* name;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"the widget's own tooltip",
         [&] {
             widget.setToolTip(kLongName);
             QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), widget.mapToGlobal(QPoint(10, 10)));
             QApplication::sendEvent(&widget, &help);
         }},
        {"shown by code", [&] { QToolTip::showText(widget.mapToGlobal(QPoint(20, 20)), kLongName, &widget); }},
        {"another long text while one is shown",
         [&] {
             QToolTip::showText(widget.mapToGlobal(QPoint(20, 20)), QStringLiteral("short"), &widget);
             QToolTip::showText(widget.mapToGlobal(QPoint(30, 20)), kLongName + QStringLiteral("2"), &widget);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QToolTip::hideText();
        c.show();
        QLabel* tip = shownTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_GT(tip->text().count('\n'), 1);
        EXPECT_TRUE(tip->text().remove('\n').startsWith(kLongName));
        EXPECT_LE(widestLine(tip->text(), tip->font()), ToolTipWrapper::maximumWidth(tip->screen()));
        EXPECT_TRUE(screen.contains(tip->geometry())) << tip->geometry().x() << "," << tip->geometry().width();
        EXPECT_GE(tip->height(), tip->sizeHint().height()); // every line shows
    }
}

// A long tooltip where there is no room for it right of the point it is for (near the screen's right edge, or
// its bottom right corner) is wrapped and shows beside that point, on the screen, as a short one would: right
// after it or right before it, just below or just above it. Whether the tooltip machinery asked for it at the
// pointer or code showed it at a point of its own, and whether or not a tooltip was showing before.
TEST_F(ToolTipsOnScreen, ALongTooltipShowsBesideItsPoint) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QFont font = QToolTip::font();
    // A sentence narrower than the screen, so Qt itself leaves it on one line, and wider than a tooltip gets.
    QString reason = QStringLiteral("The file could not be read as a picture:");
    const QStringList words = QStringLiteral("its first bytes are not those of an image").split(' ');
    for (qsizetype i = 0;
         QFontMetrics(font).horizontalAdvance(reason) < (ToolTipWrapper::maximumWidth(nullptr) + screen.width()) / 2;
         ++i)
        reason += ' ' + words[i % words.size()];
    ASSERT_LT(QFontMetrics(font).horizontalAdvance(reason), screen.width());
    widget.setToolTip(reason);
    struct Case {
        const char* name;
        QPoint widgetAt; // in the screen
        std::function<void(const QPoint& at)> show;
    };
    const auto asked = [&](const QPoint& at) {
        QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
        QApplication::sendEvent(&widget, &help);
    };
    const QPoint nearRight = screen.topRight() + QPoint(-310, 200);
    const QPoint nearBottomRight = screen.bottomRight() + QPoint(-310, -110);
    const Case cases[] = {
        {"asked for at the pointer", nearRight, asked},
        {"asked for at the pointer, near the bottom", nearBottomRight, asked},
        {"asked for while another tooltip shows",
         nearRight,
         [&](const QPoint& at) {
             QToolTip::showText(widget.mapToGlobal(at), QStringLiteral("short"), &widget);
             asked(at);
         }},
        {"shown by code", nearRight,
         [&](const QPoint& at) { ToolTipWrapper::showText(widget.mapToGlobal(at), reason, &widget); }},
        {"shown by code, near the bottom", nearBottomRight,
         [&](const QPoint& at) { ToolTipWrapper::showText(widget.mapToGlobal(at), reason, &widget); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QToolTip::hideText();
        ASSERT_TRUE(kv::test::eventually([] { return shownTip() == nullptr; }));
        widget.move(c.widgetAt);
        QApplication::processEvents();
        const QPoint at(280, 80);
        // No room right of the point for the wrapped tooltip.
        ASSERT_GT(widget.mapToGlobal(at).x() + ToolTipWrapper::maximumWidth(nullptr), screen.right())
            << widget.geometry().x() << "," << widget.geometry().y();
        c.show(at);
        QLabel* tip = shownTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_GT(tip->text().count('\n'), 0);
        const QRect shown = tip->geometry();
        const QPoint point = widget.mapToGlobal(at);
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width();
        EXPECT_FALSE(shown.contains(point));
        const int besideX = std::min(std::abs(shown.left() - point.x()), std::abs(shown.right() + 1 - point.x()));
        EXPECT_LE(besideX, 4) << "from " << shown.left() << " to " << shown.right() << " for " << point.x();
        const int besideY = shown.top() >= point.y() ? shown.top() - point.y() : point.y() - shown.bottom() - 1;
        EXPECT_TRUE(besideY >= 0 && besideY <= 40)
            << "from " << shown.top() << " to " << shown.bottom() << " for " << point.y();
    }
}

// Short tooltips and rich text are left as they are.
TEST_F(ToolTipsOnScreen, ShortAndRichTextStayAsTheyAre) {
    for (const QString& text : {QStringLiteral("Add files"), QStringLiteral("<b>") + kLongName + QStringLiteral("</b>")}) {
        QToolTip::showText(widget.mapToGlobal(QPoint(20, 20)), text, &widget);
        QLabel* tip = shownTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->text(), text);
        QToolTip::hideText();
    }
}

} // namespace
