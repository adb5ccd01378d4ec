// SPDX-License-Identifier: MIT
#include "widgets/FocusOrder.h"

#include "support/Patience.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QStringList names(const QList<QWidget*>& widgets) {
    QStringList result;
    for (const QWidget* widget : widgets)
        result << widget->objectName();
    return result;
}

template <typename Widget> Widget* named(const char* name, QWidget* parent) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The stops follow the layouts, not the order the widgets were made in: a grid row by row, a scrolling area's
// content in place, a list as one stop, the controls in a plain table's cells row by row; hidden, disabled
// and click-only controls are no stops.
TEST(FocusOrder, StopsFollowTheLayoutsAsTheyRead) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Made last, shown first.
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    auto* scroll = named<QScrollArea>("scroll", &window);
    column->addWidget(scroll);
    auto* list = named<QTableWidget>("list", &window);
    column->addWidget(list);
    auto* cells = named<QTableWidget>("cells", &window);
    cells->setFocusPolicy(Qt::NoFocus);
    cells->setRowCount(2);
    cells->setColumnCount(2);
    column->addWidget(cells);
    auto* hidden = named<QPushButton>("hidden", &window);
    column->addWidget(hidden);
    hidden->hide();
    auto* disabled = named<QPushButton>("disabled", &window);
    column->addWidget(disabled);
    disabled->setEnabled(false);
    auto* clickOnly = named<QPushButton>("clickOnly", &window);
    clickOnly->setFocusPolicy(Qt::ClickFocus);
    column->addWidget(clickOnly);

    // Filled in a scrambled order.
    grid->addWidget(named<QLineEdit>("second row, right", &window), 1, 1);
    grid->addWidget(named<QLineEdit>("first row, right", &window), 0, 1);
    grid->addWidget(named<QLineEdit>("second row, left", &window), 1, 0);
    grid->addWidget(named<QLineEdit>("first row, left", &window), 0, 0);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->addWidget(named<QPushButton>("in the scrolling area", content));
    scroll->setWidget(content);
    cells->setCellWidget(1, 0, named<QLineEdit>("cell 1,0", cells));
    cells->setCellWidget(0, 1, named<QLineEdit>("cell 0,1", cells));

    EXPECT_EQ(names(kv::focusorder::tabStops(&window)),
              (QStringList{"first row, left", "first row, right", "second row, left", "second row, right",
                           "in the scrolling area", "list", "cell 0,1", "cell 1,0"}));
}

// Tab moves through the stops from the control that has the focus (or the one it is part of), goes round at
// the ends only when asked to, and leaves the focus alone outside its root.
TEST(FocusOrder, MovesFromTheFocusAndGoesRoundWhenAsked) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = named<QLineEdit>("first", &window);
    auto* second = named<QPushButton>("second", &window);
    column->addWidget(first);
    column->addWidget(second);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kv::test::patienceMs));

    first->setFocus();
    EXPECT_TRUE(kv::focusorder::moveFocus(&window, true, false));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(kv::focusorder::moveFocus(&window, true, false)) << "the end, without going round";
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(kv::focusorder::moveFocus(&window, true, true));
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(kv::focusorder::moveFocus(&window, false, true));
    EXPECT_EQ(QApplication::focusWidget(), second);

    QWidget elsewhere;
    EXPECT_FALSE(kv::focusorder::moveFocus(&elsewhere, true, true));
    EXPECT_EQ(QApplication::focusWidget(), second);
}

} // namespace
