// SPDX-License-Identifier: MIT
// A tool's list of fifty files in the main window's shape, at its default and its smallest size: every row a
// person can see has its buttons, at the top, after scrolling by keyboard, wheel and scroll bar, and in a
// taller window; Batch Rename's rows are as tall as their names and so shorter than the other tools'.
#include "platform/JobPool.h"
#include "platform/Preferences.h"
#include "rename/BatchRenameViewModel.h"
#include "screens/files/rename/BatchRenameView.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/FileTableView.h"
#include "screens/images/compress/ImageCompressView.h"
#include "support/Patience.h"
#include "support/RecordingRevealer.h"
#include "support/RowsInSight.h"
#include "support/SilentDialogs.h"
#include "widgets/FileRevealer.h"
#include "widgets/ScreenContext.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ModelRegistry.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using kv::FileListScreen;
using kv::FileTableView;

namespace {

using kv::test::jobsEnded;
using kv::test::RecordingRevealer;

// One tool's screen and when it is done with the files it was given.
struct Tool {
    const char* name;
    std::function<FileListScreen*(const kv::ScreenContext&, kv::ScreenDialogs*)> make;
    // The files are listed and the tool has finished with them (names read, jobs ended).
    std::function<bool(kv::ModelRegistry&)> settled;
};

constexpr int kFiles = 50;

const std::vector<Tool>& tools() {
    static const std::vector<Tool> all = {
        {"BatchRename",
         [](const kv::ScreenContext& context, kv::ScreenDialogs* dialogs) -> FileListScreen* {
             return new kv::BatchRenameView(context, dialogs);
         },
         [](kv::ModelRegistry& models) {
             const auto* model = models.model<kv::BatchRenameViewModel>();
             return model && model->files().size() == kFiles && !model->isLoadingMetadata();
         }},
        {"ImageCompress",
         [](const kv::ScreenContext& context, kv::ScreenDialogs* dialogs) -> FileListScreen* {
             return new kv::ImageCompressView(context, dialogs);
         },
         [](kv::ModelRegistry& models) {
             const auto* model = models.model<kv::ImageCompressViewModel>();
             return model && model->files().size() == kFiles && jobsEnded(model->files());
         }},
    };
    return all;
}

// Where a part of the scroll bar (its handle, its groove) is drawn now.
QRect scrollBarPart(const QScrollBar& bar, QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

class RowActionsInSight : public ::testing::TestWithParam<std::tuple<std::size_t, QSize>> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const Tool& tool = this->tool();
        // The main window's shape around a tool: a menu bar, the sidebar at its opening width, the tool beside it.
        window.menuBar()->addMenu(QStringLiteral("File"));
        auto* splitter = new QSplitter(Qt::Horizontal, &window);
        auto* sidebar = new QWidget(splitter);
        sidebar->setMinimumWidth(200);
        sidebar->setMaximumWidth(280);
        screen = tool.make(context, &dialogs);
        splitter->addWidget(sidebar);
        splitter->addWidget(screen);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({240, 860});
        window.setCentralWidget(splitter);
        window.resize(std::get<1>(GetParam()));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kv::test::patienceMs));

        QList<QUrl> urls;
        for (int i = 0; i < kFiles; ++i) {
            const QString path = dir.filePath(QStringLiteral("photo_%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QImage picture(24, 16, QImage::Format_RGB32);
            picture.fill(QColor(40 + 4 * i, 120, 160));
            ASSERT_TRUE(picture.save(path, "JPEG"));
            urls.append(QUrl::fromLocalFile(path));
        }
        screen->addDroppedFiles(urls);
        ASSERT_TRUE(kv::test::eventually([&] { return tool.settled(models); }));
        ASSERT_EQ(screen->tableModel().rowCount(), kFiles);
    }
    void TearDown() override {
        window.close();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    const Tool& tool() const { return tools()[std::get<0>(GetParam())]; }
    FileTableView& table() { return *screen->table(); }
    int actionsColumn() const { return screen->tableModel().columnCount() - 1; }
    QScrollBar& scrollBar() { return *table().verticalScrollBar(); }

    // Every row in sight has its buttons by the time the screen has caught up with the change.
    ::testing::AssertionResult actionsOnEveryRowInSight() {
        if (kv::test::eventually(
                [&] { return kv::test::rowsInSightWithoutActions(table(), actionsColumn()).isEmpty(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "rows in sight without their buttons: "
               << kv::test::rowList(kv::test::rowsInSightWithoutActions(table(), actionsColumn())) << " (scrolled to "
               << scrollBar().value() << " of " << scrollBar().maximum() << ")";
    }

    // One notch of the wheel towards the end of the list, over the list.
    void turnWheelDown() {
        QWidget* viewport = table().viewport();
        const QPoint at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }

    void dragHandleTo(int y) {
        const QPoint from = scrollBarPart(scrollBar(), QStyle::SC_ScrollBarSlider).center();
        const QPoint to(from.x(), y);
        QTest::mousePress(&scrollBar(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&scrollBar(), QPoint(from.x(), (from.y() + y) / 2));
        QTest::mouseMove(&scrollBar(), to);
        QTest::mouseRelease(&scrollBar(), Qt::LeftButton, {}, to);
    }

    QTemporaryDir dir;
    kv::MemoryPreferences preferences;
    kv::ModelRegistry models;
    RecordingRevealer revealer;
    kv::test::SilentDialogs dialogs;
    kv::ScreenContext context{models, preferences, revealer};
    QMainWindow window;
    FileListScreen* screen = nullptr;
};

TEST_P(RowActionsInSight, EveryRowInSightHasItsButtons) {
    // Fifty files fill more than the window once the list has laid them out.
    ASSERT_TRUE(kv::test::eventually([&] { return scrollBar().isVisible(); }));
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "at the top";

    // The keyboard: End and Home on the list, after a click on its first row.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {},
                      table().visualRect(screen->tableModel().index(0, 0)).center());
    ASSERT_TRUE(table().hasFocus());
    QTest::keyClick(&table(), Qt::Key_End);
    ASSERT_TRUE(kv::test::eventually([&] { return scrollBar().value() == scrollBar().maximum(); }));
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "at the end by keyboard";
    QTest::keyClick(&table(), Qt::Key_Home);
    ASSERT_TRUE(kv::test::eventually([&] { return scrollBar().value() == 0; }));
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "back at the top by keyboard";

    // The wheel, a notch at a time: to the middle, then to the end.
    for (int notch = 0; notch < 200 && scrollBar().value() < scrollBar().maximum() / 2; ++notch)
        turnWheelDown();
    ASSERT_LT(scrollBar().value(), scrollBar().maximum());
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "in the middle by the wheel";
    for (int notch = 0; notch < 200 && scrollBar().value() < scrollBar().maximum(); ++notch)
        turnWheelDown();
    ASSERT_EQ(scrollBar().value(), scrollBar().maximum());
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "at the end by the wheel";

    // The scroll bar: its handle dragged to the middle and to the top, then clicks below the handle.
    dragHandleTo(scrollBarPart(scrollBar(), QStyle::SC_ScrollBarGroove).center().y());
    ASSERT_GT(scrollBar().value(), scrollBar().maximum() / 4);
    ASSERT_LT(scrollBar().value(), scrollBar().maximum() * 3 / 4);
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "in the middle by the scroll bar's handle";
    dragHandleTo(0);
    ASSERT_EQ(scrollBar().value(), 0);
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "at the top by the scroll bar's handle";
    for (int click = 0; click < 100 && scrollBar().value() < scrollBar().maximum(); ++click) {
        const QRect handle = scrollBarPart(scrollBar(), QStyle::SC_ScrollBarSlider);
        const QRect groove = scrollBarPart(scrollBar(), QStyle::SC_ScrollBarGroove);
        QTest::mouseClick(&scrollBar(), Qt::LeftButton, {},
                          QPoint(handle.center().x(), (handle.bottom() + groove.bottom()) / 2));
        ASSERT_TRUE(actionsOnEveryRowInSight()) << "paged down by the scroll bar";
    }
    ASSERT_EQ(scrollBar().value(), scrollBar().maximum());

    // A taller window shows more rows, at the end and at the top.
    const int rowsBefore = table().rowAt(table().viewport()->height() - 1) - table().rowAt(0);
    window.resize(window.width(), window.height() + 240);
    ASSERT_TRUE(kv::test::eventually(
        [&] { return table().rowAt(table().viewport()->height() - 1) - table().rowAt(0) > rowsBefore; }));
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "in a taller window at the end";
    // The keyboard is still on the first row: it goes to the last (in sight already) and back.
    QTest::keyClick(&table(), Qt::Key_End);
    QTest::keyClick(&table(), Qt::Key_Home);
    ASSERT_TRUE(kv::test::eventually([&] { return scrollBar().value() == 0; }));
    ASSERT_TRUE(actionsOnEveryRowInSight()) << "in a taller window at the top";

    // The last row wholly in sight answers a click on its button.
    int last = -1;
    for (int row = 0; row < kFiles; ++row) {
        if (table().viewport()->rect().contains(table().visualRect(screen->tableModel().index(row, actionsColumn()))))
            last = row;
    }
    ASSERT_GT(last, 0);
    auto* actions =
        qobject_cast<kv::RowActionsView*>(table().indexWidget(screen->tableModel().index(last, actionsColumn())));
    ASSERT_NE(actions, nullptr);
    auto* reveal = actions->findChild<QToolButton*>(QStringLiteral("revealButton"));
    ASSERT_NE(reveal, nullptr);
    ASSERT_TRUE(reveal->isEnabled());
    QTest::mouseClick(reveal, Qt::LeftButton);
    ASSERT_EQ(revealer.revealed.size(), 1);
    EXPECT_TRUE(QFileInfo(revealer.revealed.first())
                    .fileName()
                    .startsWith(QStringLiteral("photo_%1").arg(last, 2, 10, QLatin1Char('0'))))
        << revealer.revealed.first().toStdString() << " for row " << last;
}

INSTANTIATE_TEST_SUITE_P(ToolsAndWindowSizes, RowActionsInSight,
                         ::testing::Combine(::testing::Range<std::size_t>(0, tools().size()),
                                            ::testing::Values(QSize(1100, 720), QSize(1000, 560))),
                         [](const ::testing::TestParamInfo<RowActionsInSight::ParamType>& info) {
                             const QSize size = std::get<1>(info.param);
                             return std::string(tools()[std::get<0>(info.param)].name) + "At"
                                    + std::to_string(size.width()) + "x" + std::to_string(size.height());
                         });

} // namespace
