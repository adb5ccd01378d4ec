// SPDX-License-Identifier: MIT
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "app/SidebarView.h"
#include "screens/files/rename/BatchRenameView.h"
#include "screens/frame/FileTableView.h"
#include "screens/frame/SettingsPanel.h"
#include "RecordingPreferences.h"
#include "platform/ByteCountFormat.h"
#include "support/Patience.h"
#include "widgets/Appearance.h"
#include "widgets/FileRevealer.h"
#include "workflows/ModelRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kv::MainWindow;
using kv::SelectionMemory;
using kv::SidebarItem;

// A fixed "now" in seconds; the tests offset it by seconds, such as 86400 for one day.
constexpr double kNow = 1'700'000'000.0;

// Reports failure for every path, so no test opens anything outside the process.
class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

// A main window over recorded preferences and a fixed clock.
struct Fixture {
    // Keeps a record of every write in `writes`, so a test can assert that nothing was stored.
    kv::test::RecordingPreferences prefs;
    kv::ModelRegistry models;
    NoRevealer revealer;
    kv::ScreenFactory screens;
    // The window's clock reads this field at each call, so a test moves time by changing `now`
    // between actions.
    double now = kNow;

    // Each call builds a new window over the same preferences, models and factory, so two windows
    // share what is stored; the clock captures `this`, so it reads `now` live.
    std::unique_ptr<MainWindow> open() {
        const kv::ScreenContext context{models, prefs, revealer};
        return std::make_unique<MainWindow>(context, screens, [this] { return now; }, MainWindow::Commands{});
    }

    // Leaves the item and its time in the preferences as an earlier run would have stored them.
    void store(const char* item, double time) {
        prefs.store.setString(QLatin1String(SelectionMemory::kItemKey), QString::fromLatin1(item));
        prefs.store.setDouble(QLatin1String(SelectionMemory::kTimestampKey), time);
    }
};

// The row's centre in viewport coordinates, which is where QTest::mouseClick on the viewport
// expects its point.
QPoint centreOf(kv::SidebarView* sidebar, const QModelIndex& index) {
    return sidebar->visualRect(index).center();
}

TEST(MainWindow, FirstLaunchOpensOnImageCompressAndStoresIt) {
    Fixture f;
    auto window = f.open();
    EXPECT_EQ(window->selectedItem(), SidebarItem::ImageCompress);
    EXPECT_EQ(window->sidebar()->selectedItem(), SidebarItem::ImageCompress);
    EXPECT_EQ(f.prefs.stringValue(QLatin1String(SelectionMemory::kItemKey)), QStringLiteral("image_compress"));
    EXPECT_EQ(f.prefs.doubleValue(QLatin1String(SelectionMemory::kTimestampKey)), kNow);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Image Compress"));
}

// Stored one second short of a week (604800 s) before now; it is still restored, and the stored
// time is rewritten to kNow.
TEST(MainWindow, RestoringAnotherToolRenewsTheStoredTime) {
    Fixture f;
    f.store("image_resize", kNow - 604800 + 1);
    auto window = f.open();
    EXPECT_EQ(window->selectedItem(), SidebarItem::ImageResize);
    EXPECT_EQ(window->sidebar()->selectedItem(), SidebarItem::ImageResize);
    EXPECT_EQ(f.prefs.doubleValue(QLatin1String(SelectionMemory::kTimestampKey)), kNow);
}

// A day-old image_compress selection is restored without any write, unlike the resize case above.
TEST(MainWindow, RestoringAYoungImageCompressWritesNothing) {
    Fixture f;
    f.store("image_compress", kNow - 86400);
    auto window = f.open();
    EXPECT_EQ(window->selectedItem(), SidebarItem::ImageCompress);
    EXPECT_TRUE(f.prefs.writes.isEmpty()) << f.prefs.writes.join(QLatin1Char(',')).toStdString();
}

TEST(MainWindow, ClickingAToolSelectsItAndClickingItAgainStoresNothing) {
    Fixture f;
    auto window = f.open();
    window->show();
    kv::SidebarView* sidebar = window->sidebar();

    // The clock moves 10 s so that the stored time shows it was written by the click.
    f.now = kNow + 10;
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, centreOf(sidebar, sidebar->indexOf(SidebarItem::BatchRename)));
    EXPECT_EQ(window->selectedItem(), SidebarItem::BatchRename);
    EXPECT_EQ(f.prefs.stringValue(QLatin1String(SelectionMemory::kItemKey)), QStringLiteral("batch_rename"));
    EXPECT_EQ(f.prefs.doubleValue(QLatin1String(SelectionMemory::kTimestampKey)), kNow + 10);

    // Cleared so that only the repeated click and the Ctrl-click below are checked for writes.
    f.prefs.writes.clear();
    QPointer<QWidget> screen = window->currentScreen();
    const QPoint renameRow = centreOf(sidebar, sidebar->indexOf(SidebarItem::BatchRename));
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, renameRow);
    // A Ctrl-click on the selected row must not take the selection away either.
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::ControlModifier, renameRow);
    EXPECT_TRUE(f.prefs.writes.isEmpty());
    // A QPointer turns null when its widget is deleted, so equality here shows the same screen
    // object was kept.
    EXPECT_EQ(window->currentScreen(), screen.data()) << "the shown screen stays";
    EXPECT_EQ(sidebar->selectedItem(), SidebarItem::BatchRename);
    EXPECT_EQ(sidebar->selectionModel()->selectedIndexes().size(), 1);
}

TEST(MainWindow, TheSelectionCanNeverBecomeEmpty) {
    Fixture f;
    auto window = f.open();
    window->show();
    kv::SidebarView* sidebar = window->sidebar();
    f.prefs.writes.clear();

    // Clicks on the model's first row, on empty room 5 px above the viewport's bottom, and a
    // Ctrl-click on the selected tool; none of them may empty the selection or store anything.
    const QPoint header = centreOf(sidebar, sidebar->model()->index(0, 0));
    const QPoint belowRows(sidebar->viewport()->width() / 2, sidebar->viewport()->height() - 5);
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, header);
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, belowRows);
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(sidebar, sidebar->indexOf(SidebarItem::ImageCompress)));
    EXPECT_EQ(sidebar->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(sidebar->selectedItem(), SidebarItem::ImageCompress);
    EXPECT_EQ(window->selectedItem(), SidebarItem::ImageCompress);
    EXPECT_TRUE(f.prefs.writes.isEmpty());
}

TEST(MainWindow, CtrlDigitsSelectTheToolsFromTopToBottom) {
    Fixture f;
    auto window = f.open();
    window->show();
    // Key clicks reach the shortcuts only in the active window, so the test waits up to patienceMs
    // for that.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kv::test::patienceMs));
    const SidebarItem expected[] = {SidebarItem::ImageCompress, SidebarItem::ImageConverter, SidebarItem::ImageResize,
                                    SidebarItem::DummyFileGenerator, SidebarItem::BatchRename};
    // From the last to the first, so every key is a change.
    for (int digit = 5; digit >= 1; --digit) {
        // One second per key, so each stored time differs from the one before.
        f.now += 1;
        // Qt's digit key codes are consecutive, so Key_0 + 5 is Key_5; Ctrl+1 maps to expected[0],
        // ImageCompress.
        QTest::keyClick(window.get(), Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
        EXPECT_EQ(window->selectedItem(), expected[digit - 1]) << "Ctrl+" << digit;
        EXPECT_EQ(window->sidebar()->selectedItem(), expected[digit - 1]) << "Ctrl+" << digit;
        EXPECT_EQ(f.prefs.stringValue(QLatin1String(SelectionMemory::kItemKey)), kv::rawValue(expected[digit - 1]));
        EXPECT_EQ(f.prefs.doubleValue(QLatin1String(SelectionMemory::kTimestampKey)), f.now);
    }
}

TEST(MainWindow, EachSelectionMakesANewScreenFromTheFactory) {
    Fixture f;
    int made = 0;
    kv::ModelRegistry* seenModels = nullptr;
    // Replaces only the ImageCompress entry, counting calls and keeping the context's registry to
    // compare with the fixture's.
    f.screens.add(SidebarItem::ImageCompress, [&](const kv::ScreenContext& context, QWidget* parent) {
        ++made;
        seenModels = &context.models;
        auto* screen = new QLabel(QStringLiteral("compress screen"), parent);
        screen->setObjectName(QStringLiteral("compressScreen"));
        return screen;
    });
    auto window = f.open();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(seenModels, &f.models);
    QPointer<QWidget> first = window->currentScreen();
    EXPECT_EQ(first->objectName(), QStringLiteral("compressScreen"));

    // This fixture's factory has no BatchRename entry, yet the window must still show some screen.
    window->select(SidebarItem::BatchRename);
    ASSERT_NE(window->currentScreen(), nullptr) << "a tool missing from the factory gets a blank screen";
    EXPECT_NE(window->currentScreen(), first.data());

    // Returning to ImageCompress calls the factory again, so `made` becomes 2 instead of the first
    // screen being reused.
    window->select(SidebarItem::ImageCompress);
    EXPECT_EQ(made, 2);
    // Runs pending deferred deletions, so a screen released through deleteLater is gone before
    // `first` is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the old screen is gone";
    EXPECT_EQ(window->currentScreen()->objectName(), QStringLiteral("compressScreen"));
}

TEST(MainWindow, EveryToolHasItsOwnScreen) {
    // The standard factory must cover every item that allSidebarItems yields.
    const kv::ScreenFactory standard = kv::ScreenFactory::standard();
    for (SidebarItem item : kv::allSidebarItems())
        EXPECT_TRUE(standard.hasScreen(item)) << kv::rawValue(item).toStdString();
}

// The second window starts from what the first stored, an hour later on the clock.
TEST(MainWindow, ASecondWindowOpensOnTheToolChosenInTheFirst) {
    Fixture f;
    auto first = f.open();
    first->select(SidebarItem::DummyFileGenerator);
    f.now += 3600;
    auto second = f.open();
    EXPECT_EQ(second->selectedItem(), SidebarItem::DummyFileGenerator);
    // Each window keeps its own selection afterwards.
    second->select(SidebarItem::ImageConverter);
    EXPECT_EQ(first->selectedItem(), SidebarItem::DummyFileGenerator);
}

TEST(MainWindow, TheSidebarStaysBetweenItsWidths) {
    Fixture f;
    auto window = f.open();
    EXPECT_EQ(window->sidebar()->minimumWidth(), 200);
    EXPECT_EQ(window->sidebar()->maximumWidth(), 280);
    EXPECT_EQ(window->sidebar()->sizeHint().width(), 240);
}

} // namespace

namespace {

// The sidebar keeps one width, whichever tool is chosen and however small the window: the window never shifts
// as the tool changes, and every subtitle is shown whole.
TEST(MainWindowSize, TheSidebarKeepsOneWidthOnEveryTool) {
    // The standard factory gives real screens whose size hints can press on the sidebar.
    Fixture f;
    f.screens = kv::ScreenFactory::standard();
    auto window = f.open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kv::test::patienceMs));
    kv::SidebarView* sidebar = window->sidebar();
    // The window's own minimum size is among the asked sizes; the size actually taken is read
    // after the resize and compared after every tool change.
    for (const QSize asked : {QSize(960, 560), window->minimumSize(), QSize(1000, 600), QSize(1100, 720)}) {
        window->resize(asked);
        QApplication::processEvents();
        const QSize size = window->size();
        for (SidebarItem item : kv::sidebarOrder()) {
            SCOPED_TRACE(kv::rawValue(item).toStdString() + " at " + std::to_string(asked.width()) + "x"
                         + std::to_string(asked.height()));
            f.now += 1;
            QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, centreOf(sidebar, sidebar->indexOf(item)));
            ASSERT_EQ(window->selectedItem(), item);
            // Processed twice so that events posted while the first round is handled are handled
            // too.
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(sidebar->width(), 240);
            EXPECT_EQ(window->size(), size) << "the window stays as it is";
            QWidget* screen = window->currentScreen();
            // The screen must get at least its minimum size hint in width.
            EXPECT_GE(screen->width(), screen->minimumSizeHint().width()) << "the screen has all the room it asks";
            for (SidebarItem shown : kv::sidebarOrder())
                EXPECT_TRUE(sidebar->showsWholeSubtitle(shown)) << kv::rawValue(shown).toStdString();
        }
    }
}

// At the smallest size the window allows, the rename table shows both names, the state and the row buttons
// side by side, with the settings panel open: nothing needs sideways scrolling.
TEST(MainWindowSize, TheSmallestWindowFitsEveryRenameColumn) {
    Fixture f;
    f.screens = kv::ScreenFactory::standard();
    auto window = f.open();
    window->resize(window->minimumSize());
    window->show();
    window->select(SidebarItem::BatchRename);
    auto* screen = window->findChild<kv::BatchRenameView*>();
    ASSERT_NE(screen, nullptr);
    // Polls until the window has reached its minimum width and the rename screen is visible.
    ASSERT_TRUE(
        kv::test::eventually([&] { return window->width() == window->minimumWidth() && screen->isVisible(); }));
    QApplication::processEvents();
    kv::FileTableView* table = screen->table();
    ASSERT_TRUE(screen->isPanelShown());
    // A header no longer than the viewport needs no horizontal scrolling.
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    EXPECT_GE(table->columnWidth(kv::BatchRenameView::NameColumn), 100);
    EXPECT_GE(table->columnWidth(kv::BatchRenameView::NewNameColumn), 100);
}

// At the default, a smaller and the smallest window every tool's table shows all its columns without
// scrolling sideways, names keep a readable width, the settings panel its own width, and no column's title is
// cut.
TEST(MainWindowSize, EveryToolsTableFitsEveryWindowSize) {
    Fixture f;
    f.screens = kv::ScreenFactory::standard();
    auto window = f.open();
    window->show();
    for (const QSize size : {QSize(1100, 720), QSize(1000, 600), QSize(960, 560)}) {
        window->resize(size);
        for (SidebarItem item : kv::sidebarOrder()) {
            SCOPED_TRACE(kv::rawValue(item).toStdString() + " at " + std::to_string(size.width()));
            window->select(item);
            QApplication::processEvents();
            QApplication::processEvents();
            auto* table = window->currentScreen()->findChild<kv::FileTableView*>();
            ASSERT_NE(table, nullptr);
            EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
            EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
            // The converter's five columns leave its names the least room in the smaller windows.
            EXPECT_GE(table->columnWidth(0), item == SidebarItem::ImageConverter && size.width() < 1100 ? 96 : 120);
            // The settings panel keeps its width whatever the window's; the list gives way instead.
            auto* panel = window->currentScreen()->findChild<kv::SettingsPanelFrame*>();
            ASSERT_NE(panel, nullptr);
            // Resize's panel is 320 px, the dummy file generator's 300 px, and every other tool's
            // 280 px.
            EXPECT_EQ(panel->width(), item == SidebarItem::ImageResize                ? 320
                                      : item == SidebarItem::DummyFileGenerator ? 300
                                                                                 : 280);
            // The panel's right edge in window coordinates: at least its width means it starts at
            // x ≥ 0, and at most the window's width means it ends inside the window.
            EXPECT_GE(panel->mapTo(window.get(), QPoint(panel->width(), 0)).x(), panel->width())
                << "the panel lies inside the window";
            EXPECT_LE(panel->mapTo(window.get(), QPoint(panel->width(), 0)).x(), window->width());
            // From column 1 on, each column must be at least its header's size hint, so that no
            // title is cut.
            for (int column = 1; column < table->horizontalHeader()->count(); ++column)
                EXPECT_GE(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column)) << column;
        }
    }
}

} // namespace
