// SPDX-License-Identifier: MIT
// Row buttons as a person sees them in the main window: a window opened on the lists of the last run, every tool
// chosen in turn from the sidebar, and a second window over the same lists all draw each row's buttons inside
// that row's Actions cell and nowhere else.
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "app/SelectionMemory.h"
#include "app/SidebarView.h"
#include "app/WorkflowModels.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/JobPool.h"
#include "RecordingPreferences.h"
#include "rename/BatchRenameViewModel.h"
#include "screens/frame/FileTableView.h"
#include "support/Patience.h"
#include "support/RecordingRevealer.h"
#include "support/RowsInSight.h"
#include "widgets/FileRevealer.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/ModelRegistry.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using kv::MainWindow;
using kv::SidebarItem;

namespace {

using kv::test::jobsEnded;
using kv::test::RecordingRevealer;

constexpr double kNow = 1'700'000'000.0;
constexpr int kFiles = 4;

class RowButtonsInPlace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(outputs()));
        fillListsOfTheLastRun();
        kv::registerWorkflowModels(models, prefs);
        screens = kv::ScreenFactory::standard();
    }
    void TearDown() override {
        windows.clear();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    QString outputs() const { return dir.filePath(QStringLiteral("out")); }

    // Every tool's list as the last run left it, in the store the window's models restore from.
    void fillListsOfTheLastRun() {
        kv::ModelRegistry lastRun;
        kv::registerWorkflowModels(lastRun, prefs);
        QStringList images;
        QList<QUrl> urls;
        for (int i = 0; i < kFiles; ++i) {
            const QString path = dir.filePath(QStringLiteral("photo_%1.png").arg(i));
            QImage picture(24, 16, QImage::Format_RGB32);
            picture.fill(QColor(40 + 30 * i, 120, 160));
            ASSERT_TRUE(picture.save(path, "PNG"));
            images << path;
            urls << QUrl::fromLocalFile(path);
        }
        auto* compress = lastRun.model<kv::ImageCompressViewModel>();
        auto* converter = lastRun.model<kv::ImageConverterViewModel>();
        auto* resize = lastRun.model<kv::ImageResizeViewModel>();
        for (kv::ImageWorkflowModel* model : std::initializer_list<kv::ImageWorkflowModel*>{compress, converter, resize}) {
            model->setOutputFolder(outputs());
            model->addFiles(images);
        }
        converter->convertAll();
        auto* dummy = lastRun.model<kv::DummyFileViewModel>();
        dummy->setOutputFolder(outputs());
        dummy->setFileType(kv::DummyFileType::Document);
        dummy->setNumberOfFiles(kFiles);
        dummy->generateFiles();
        auto* rename = lastRun.model<kv::BatchRenameViewModel>();
        rename->addFiles(urls);
        ASSERT_TRUE(kv::test::eventually([&] {
            return jobsEnded(compress->files()) && jobsEnded(converter->files()) && jobsEnded(resize->files())
                   && !dummy->isGenerating() && dummy->files().size() == kFiles && rename->files().size() == kFiles
                   && !rename->isLoadingMetadata();
        }));
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    MainWindow& open(SidebarItem tool) {
        prefs.store.setString(QLatin1String(kv::SelectionMemory::kItemKey), kv::rawValue(tool));
        prefs.store.setDouble(QLatin1String(kv::SelectionMemory::kTimestampKey), kNow - 60);
        const kv::ScreenContext context{models, prefs, revealer};
        windows.push_back(
            std::make_unique<MainWindow>(context, screens, [] { return kNow; }, MainWindow::Commands{}));
        MainWindow& window = *windows.back();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kv::test::patienceMs));
        return window;
    }

    // Picks the tool as a person does, with a click on its row in the sidebar.
    static void choose(MainWindow& window, SidebarItem tool) {
        kv::SidebarView* sidebar = window.sidebar();
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, sidebar->visualRect(sidebar->indexOf(tool)).center());
        ASSERT_EQ(window.selectedItem(), tool);
    }

    // The shown tool's table once it has settled: every row in sight has its buttons, and no button lies
    // outside its own row's Actions cell. Rows that change height (Batch Rename fits them to the names) move
    // their buttons in the next layout pass, so this waits for that pass; buttons left behind never move.
    static void expectButtonsInPlace(MainWindow& window, const char* when) {
        SCOPED_TRACE(std::string(when) + ", " + kv::rawValue(window.selectedItem()).toStdString());
        auto* table = window.currentScreen()->findChild<kv::FileTableView*>();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->model()->rowCount(), kFiles);
        const auto settled = [table] {
            return kv::test::rowsInSightWithoutActions(*table, table->actionsColumn()).isEmpty()
                   && kv::test::actionButtonsOutOfPlace(*table).isEmpty();
        };
        EXPECT_TRUE(kv::test::eventually(settled))
            << "rows without their buttons: "
            << kv::test::rowList(kv::test::rowsInSightWithoutActions(*table, table->actionsColumn()))
            << "; out of place: "
            << kv::test::actionButtonsOutOfPlace(*table).join(QStringLiteral("; ")).toStdString();
    }

    QTemporaryDir dir;
    kv::test::RecordingPreferences prefs;
    kv::ModelRegistry models;
    RecordingRevealer revealer;
    kv::ScreenFactory screens;
    std::vector<std::unique_ptr<MainWindow>> windows;
};

TEST_F(RowButtonsInPlace, AWindowOpenedOnTheLastRunsListsDrawsEachRowsButtonsInItsOwnCell) {
    for (SidebarItem tool : kv::sidebarOrder()) {
        SCOPED_TRACE(kv::rawValue(tool).toStdString());
        MainWindow& window = open(tool);
        ASSERT_EQ(window.selectedItem(), tool);
        expectButtonsInPlace(window, "opened on its list");
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RowButtonsInPlace, EveryToolChosenFromTheSidebarDrawsItsButtonsInTheirCells) {
    MainWindow& window = open(SidebarItem::ImageCompress);
    expectButtonsInPlace(window, "opened");
    for (SidebarItem tool : kv::sidebarOrder()) {
        if (tool == SidebarItem::ImageCompress)
            continue;
        choose(window, tool);
        expectButtonsInPlace(window, "chosen");
    }
    // And back to the first tool, whose screen is made anew.
    choose(window, SidebarItem::ImageCompress);
    expectButtonsInPlace(window, "chosen again");
}

TEST_F(RowButtonsInPlace, ASecondWindowDrawsItsButtonsInTheirCells) {
    MainWindow& first = open(SidebarItem::ImageConverter);
    expectButtonsInPlace(first, "first window");
    MainWindow& second = open(SidebarItem::ImageResize);
    expectButtonsInPlace(second, "second window");
    for (SidebarItem tool : kv::sidebarOrder()) {
        if (tool == second.selectedItem())
            continue;
        choose(second, tool);
        expectButtonsInPlace(second, "second window, chosen");
    }
    expectButtonsInPlace(first, "first window, afterwards");
}

// Clicks all over the first row's icon and name, where a set of buttons left behind would sit, only make that
// row current: none of them shows a folder.
TEST_F(RowButtonsInPlace, ClicksOnTheFirstRowsIconAndNameRevealNothing) {
    for (SidebarItem tool : kv::sidebarOrder()) {
        SCOPED_TRACE(kv::rawValue(tool).toStdString());
        revealer.revealed.clear();
        MainWindow& window = open(tool);
        auto* table = window.currentScreen()->findChild<kv::FileTableView*>();
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(kv::test::eventually(
            [&] { return kv::test::rowsInSightWithoutActions(*table, table->actionsColumn()).isEmpty(); }));
        const QRect name = table->visualRect(table->model()->index(0, 0));
        for (int y = name.top() + 2; y < name.bottom(); y += 5) {
            for (int x = name.left() + 2; x < std::min(name.right(), name.left() + 90); x += 6) {
                // Through the window, as the desktop delivers a click: to whatever lies under the pointer.
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                                  table->viewport()->mapTo(&window, QPoint(x, y)));
            }
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(revealer.revealed.isEmpty()) << revealer.revealed.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(table->currentIndex().row(), 0);
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
