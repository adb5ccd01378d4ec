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
