// SPDX-License-Identifier: MIT
// Every tool's failed rows tell why by keyboard, in the application's own window: Return on the row and the
// first item of its menu show the reason (the rename preview where the tool has one that tells it, else a
// window naming the file), and the row describes it to assistive tools. The pointer on the row's badge is told
// why beside it.
#include "app/KestrovaneApp.h"
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/JobPool.h"
#include "rename/BatchRenameViewModel.h"
#include "RecordingPreferences.h"
#include "screens/files/rename/RenameCells.h"
#include "screens/files/rename/RenamePreviewSheet.h"
#include "screens/frame/FailureReasonView.h"
#include "screens/frame/FileListScreen.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "widgets/FileRevealer.h"
#include "widgets/StatusBadge.h"
#include "widgets/ToolTipWrapper.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using kv::FileItem;
using kv::SidebarItem;

namespace {

// A revealer whose reveal does nothing and returns false for any path, so no test here opens a
// file manager.
class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

using kv::test::eventually;

// Only the first entry counts. An empty list gives false, so a wait on this keeps polling until
// the first row exists and is Failed.
bool failed(const QList<FileItem>& files) {
    return !files.isEmpty() && files.first().status.kind() == kv::ProcessingStatus::Kind::Failed;
}

// Makes the first entry of a tool's list fail as it would for a person, through the tool's own model.
using Failing = std::function<std::optional<FileItem>(kv::ModelRegistry& models, const QString& folder)>;

// Works for any image model. It writes a .png-named file holding text, adds it through the model
// and waits for the first entry to turn Failed. When the wait gives up it returns nullopt, so the
// test's ASSERT_TRUE(entry) stops the case instead of reading an empty list.
template <typename Model> Failing unreadableImage() {
    return [](kv::ModelRegistry& models, const QString& folder) -> std::optional<FileItem> {
        const QString path = folder + QStringLiteral("/broken.png");
        kv::test::writeFile(path, "not an image at all");
        Model& model = *models.model<Model>();
        model.addFiles({path});
        if (!eventually([&model] { return failed(model.files()); }))
            return std::nullopt;
        return model.files().first();
    };
}

// One case of the suite: the sidebar entry to select, how to make its first row fail, and whether
// the reason appears in the tool's own view instead of a FailureReasonView. The test compares this
// flag with the window that Return opens.
struct Tool {
    SidebarItem item;
    Failing fail;
    bool hasOwnFailureView = false; // the rename preview
};

// BatchRename is the only case that sets hasOwnFailureView to true; the four others keep the
// default false.
std::vector<Tool> tools() {
    return {
        {SidebarItem::ImageCompress, unreadableImage<kv::ImageCompressViewModel>()},
        {SidebarItem::ImageConverter, unreadableImage<kv::ImageConverterViewModel>()},
        {SidebarItem::ImageResize, unreadableImage<kv::ImageResizeViewModel>()},
        {SidebarItem::DummyFileGenerator,
         [](kv::ModelRegistry& models, const QString& folder) -> std::optional<FileItem> {
             // The output folder is taken by a file: the document cannot be written there.
             const QString taken = folder + QStringLiteral("/taken");
             // A plain file now sits at the path that will be given as the output folder.
             kv::test::writeFile(taken, "x");
             kv::DummyFileViewModel& model = *models.model<kv::DummyFileViewModel>();
             // The settings are all made before generateFiles, so the run uses them: one Document
             // into the taken path.
             model.setOutputFolder(taken);
             model.setFileType(kv::DummyFileType::Document);
             model.setNumberOfFiles(1);
             model.generateFiles();
             // Here the wait is for the run to end, not for Failed. A run that ends without its
             // first entry Failed also gives nullopt.
             if (!eventually([&model] { return !model.isGenerating(); }) || !failed(model.files()))
                 return std::nullopt;
             return model.files().first();
         }},
        {SidebarItem::BatchRename,
         [](kv::ModelRegistry& models, const QString& folder) -> std::optional<FileItem> {
             // The file went before Rename All came to it.
             const QString path = folder + QStringLiteral("/notes.txt");
             kv::test::writeFile(path, "x");
             kv::BatchRenameViewModel& model = *models.model<kv::BatchRenameViewModel>();
             model.addFiles({QUrl::fromLocalFile(path)});
             // The file is removed after the model has taken it but before renameAll, so the model
             // still lists an entry whose file is gone.
             QFile::remove(path);
             model.renameAll();
             if (!eventually([&model] { return failed(model.files()); }))
                 return std::nullopt;
             return model.files().first();
         },
         true},
    };
}

// Each Tool from tools() runs the same test body with a fresh application and temporary folder.
class FailedRowInEveryTool : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Background jobs started by the failing step are finished, and their queued events delivered,
    // before the fixture and its temporary folder are destroyed.
    void TearDown() override {
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    // What the screen's auxiliary window tells about the row: the file's name and the reason.
    static std::pair<QString, QString> told(kv::FileListScreen& screen) {
        // Gives an empty pair when no auxiliary window is open, or when it holds neither known
        // view. The comparison with the expected name and reason then fails.
        QWidget* window = screen.previewWindows().window();
        if (!window)
            return {};
        if (auto* view = window->findChild<kv::FailureReasonView*>())
            return {view->fileName(), view->reason()};
        // For the rename sheet, the name comes from its currentName label and the reason from the
        // QLabel named "text" inside failureReason. A null failureReason yields an empty reason.
        if (auto* sheet = window->findChild<kv::RenamePreviewSheet*>()) {
            QWidget* reason = sheet->failureReason();
            return {sheet->currentName()->text(), reason ? reason->findChild<QLabel*>("text")->text() : QString()};
        }
        return {};
    }

    QTemporaryDir dir;
};

TEST_P(FailedRowInEveryTool, ReturnAndTheRowsMenuTellWhyItFailed) {
    const Tool tool = GetParam();
    // The standard screen factory builds the real screen for the selected tool, so the row is
    // checked as a person would see it.
    kv::KestrovaneApp app(std::make_unique<kv::test::RecordingPreferences>(), std::make_unique<NoRevealer>(),
                          kv::ScreenFactory::standard());
    kv::MainWindow* window = app.newWindow();
    window->select(tool.item);
    // The window must be active and waited for, otherwise the key clicks below may not reach the
    // table.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kv::test::patienceMs));
    auto* screen = qobject_cast<kv::FileListScreen*>(window->currentScreen());
    ASSERT_NE(screen, nullptr);

    // The failure goes through the application's own model registry, the same models the selected
    // screen shows.
    const std::optional<FileItem> entry = tool.fail(app.models(), dir.path());
    ASSERT_TRUE(entry);
    const QString reason = entry->status.errorMessage();
    // A non-empty reason keeps the checks meaningful: an empty one could equal the empty pair
    // told() gives when nothing opened.
    ASSERT_FALSE(reason.isEmpty());
    // The model can update before the screen's table does, so the table is waited on separately:
    // first for one row, then for that row to show Failed.
    ASSERT_TRUE(eventually([screen] { return screen->tableModel().rowCount() == 1; }));
    ASSERT_TRUE(eventually([screen] {
        const FileItem* shown = screen->tableModel().entry(0);
        return shown && shown->status.kind() == kv::ProcessingStatus::Kind::Failed;
    }));

    kv::FileTableView* table = screen->table();
    table->setFocus(Qt::TabFocusReason);
    // Return acts on the current index, so row 0 is made current after the table takes focus.
    table->setCurrentIndex(screen->tableModel().index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(told(*screen), std::make_pair(entry->name, reason));
    // FailureReasonView is absent exactly when the tool has its own failure view. For BatchRename
    // the reason must have come from the rename preview.
    EXPECT_EQ(screen->previewWindows().window()->findChild<kv::FailureReasonView*>() == nullptr,
              tool.hasOwnFailureView);
    screen->previewWindows().window()->close();

    // The auxiliary window just closed may have held activation, so the main window and table are
    // made active and focused again before the menu key.
    QApplication::setActiveWindow(window);
    table->setFocus(Qt::TabFocusReason);
    // Shift+F10 opens the row's context menu from the keyboard. It is then found as the
    // application's active popup.
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().constFirst()->objectName(), "failureReasonAction");
    // Opened from the keyboard, it starts on its first item: Return alone takes it.
    EXPECT_EQ(menu->activeAction(), menu->actions().constFirst());
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(told(*screen), std::make_pair(entry->name, reason));
    // Whatever the menu item opened is closed, so it does not linger into the accessibility check
    // or the teardown.
    if (QWidget* shown = screen->previewWindows().window())
        shown->close();

    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(table);
    ASSERT_TRUE(cells && cells->tableInterface());
    // Cell (0,0) of the table's accessibility interface must describe the row with the same reason
    // text.
    EXPECT_EQ(cells->tableInterface()->cellAt(0, 0)->text(QAccessible::Description), reason);
}

INSTANTIATE_TEST_SUITE_P(Tools, FailedRowInEveryTool, ::testing::ValuesIn(tools()),
                         [](const ::testing::TestParamInfo<Tool>& info) {
                             // The case name is the tool's title without spaces, because test
                             // names in the gtest framework may hold only letters, digits and
                             // underscores.
                             return kv::title(info.param.item).remove(QLatin1Char(' ')).toStdString();
                         });

// A reason longer than a tooltip's line.
const QString kLongReason = QStringLiteral(
    "The file could not be read as a picture: its first bytes are not those of an image this tool reads.");

// Every tool's list as the last run left it, longer than the window shows, every entry failed with a long reason;
// the window at its smallest size.
class FailedBadgesInEveryTool : public ::testing::Test {
protected:
    // The wait in the test requires this many rows to be more than the 1000×560 window shows, so
    // the list can scroll.
    static constexpr int kRows = 24;

    // The lists are written to the preferences before the application exists, so each tool starts
    // with its kRows failed entries already loaded.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto preferences = std::make_unique<kv::test::RecordingPreferences>();
        for (const QString& key : {QString::fromLatin1(kv::ImageCompressViewModel::filesListKey),
                                   QString::fromLatin1(kv::ImageConverterViewModel::filesListKey),
                                   QString::fromLatin1(kv::ImageResizeViewModel::filesListKey),
                                   kv::DummyFileViewModel::filesListKey, kv::BatchRenameViewModel::filesListKey}) {
            // A folder named after each key keeps the five tools' files apart inside the temporary
            // folder.
            QDir().mkpath(dir.filePath(key));
            kv::FileListStore list(*preferences, key, kv::FileListStore::Diagnostics::Quiet);
            for (int i = 0; i < kRows; ++i) {
                // The %1 is filled with 3200 + i, so the rows get distinct names numbered 3200
                // through 3223.
                const QString path = dir.filePath(key + QStringLiteral("/IMG2024051714%1.png").arg(3200 + i));
                kv::test::writeFile(path, "not an image at all");
                FileItem item = FileItem::forFile(path, 19);
                item.status = kv::ProcessingStatus::failed(kLongReason);
                list.append(item);
            }
            list.save();
        }
        // The preferences, already holding the saved lists, are moved into the application only
        // after every list is saved.
        app = std::make_unique<kv::KestrovaneApp>(std::move(preferences), std::make_unique<NoRevealer>(),
                                                  kv::ScreenFactory::standard());
        window = app->newWindow();
        window->resize(1000, 560);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kv::test::patienceMs));
    }
    // The tooltip is hidden and the application destroyed before waiting for jobs, so no tooltip
    // outlives the windows it belonged to.
    void TearDown() override {
        QToolTip::hideText();
        app.reset();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    // The tooltip on screen now, if any.
    static QLabel* shownTip() {
        // The tooltip is a top-level widget of class QTipLabel, which is not public API, so it is
        // matched by class name through inherits.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                return static_cast<QLabel*>(widget);
        }
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<kv::KestrovaneApp> app;
    kv::MainWindow* window = nullptr;
};

// In every tool, the pointer resting on a Failed badge is told why beside it, inside the window: before the wheel
// scrolls the list, and after it, when the tooltip the wheel put away is shown anew.
TEST_F(FailedBadgesInEveryTool, TheReasonShowsBesideThePointerAfterTheWheel) {
    // All five tools run in turn in one window. After the first, each one starts from the scroll
    // and window position the previous one left.
    for (const SidebarItem tool : {SidebarItem::ImageCompress, SidebarItem::ImageConverter, SidebarItem::ImageResize,
                                   SidebarItem::DummyFileGenerator, SidebarItem::BatchRename}) {
        SCOPED_TRACE(kv::title(tool).toStdString());
        window->select(tool);
        auto* screen = qobject_cast<kv::FileListScreen*>(window->currentScreen());
        ASSERT_NE(screen, nullptr);
        kv::FileTableView* table = screen->table();
        QWidget* viewport = table->viewport();
        // The rows may still be loading, so the test waits until the table is visible, holds kRows
        // rows and has a scroll range above zero.
        ASSERT_TRUE(eventually([&] {
            return table->isVisible() && screen->tableModel().rowCount() == kRows
                   && table->verticalScrollBar()->maximum() > 0;
        }));
        // Picks the last column whose delegate is a StatusBadgeDelegate. The value stays -1 if
        // there is none, which the assert catches.
        int badges = -1;
        for (int column = 0; column < screen->tableModel().columnCount(); ++column) {
            if (qobject_cast<kv::StatusBadgeDelegate*>(table->itemDelegateForColumn(column)))
                badges = column;
        }
        ASSERT_GE(badges, 0);
        // The point is 20 px inside the left edge of the badge cell, in whichever row is at the
        // viewport's vertical middle. It is worked out again on each call, so after scrolling it
        // lands on the row now in the middle.
        const auto onABadge = [&] {
            const QRect cell =
                table->visualRect(screen->tableModel().index(table->rowAt(viewport->height() / 2), badges));
            return QPoint(cell.left() + 20, cell.center().y());
        };
        // The badges near the screen's right edge, where the reason has room left of the pointer only.
        const QRect area = window->screen()->geometry();
        // The window moves only sideways, by the gap between the badge point and right. With a
        // screen right of 1919, right is 1819; a badge point at 1500 moves the window 319 px
        // right. The move takes effect later, hence the wait.
        const int right = area.right() - 100;
        window->move(window->pos() + QPoint(right - viewport->mapToGlobal(onABadge()).x(), 0));
        ASSERT_TRUE(eventually([&] { return viewport->mapToGlobal(onABadge()).x() == right; }));
        // The widest tooltip must fit left of the pointer with 10 px to spare. Otherwise the
        // placement checks below could not hold.
        ASSERT_GT(right - kv::ToolTipWrapper::maximumWidth(window->screen()), area.left() + 10);

        const auto restOnABadge = [&] {
            SCOPED_TRACE("scrolled to " + std::to_string(table->verticalScrollBar()->value()));
            const QPoint at = onABadge();
            QTest::mouseMove(viewport, at);
            // As the tooltip machinery asks once the pointer has rested.
            QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &help);
            QLabel* tip = shownTip();
            ASSERT_NE(tip, nullptr);
            // Newlines and spaces are removed from the tip, and spaces from the reason. Text
            // wrapped at any space, with or without an inserted line break, still compares equal.
            EXPECT_EQ(tip->text().remove('\n').remove(' '), QString(kLongReason).remove(' '));
            const QRect shown = tip->geometry();
            const QPoint pointer = viewport->mapToGlobal(at);
            EXPECT_FALSE(shown.contains(pointer));
            // Its edge nearest the pointer is beside it, and inside the window.
            const int x = std::abs(shown.left() - pointer.x()) < std::abs(shown.right() + 1 - pointer.x())
                              ? shown.left()
                              : shown.right() + 1;
            // y is the top edge if the tip lies below the pointer, otherwise the edge just below
            // its bottom row.
            const int y = shown.top() >= pointer.y() ? shown.top() : shown.bottom() + 1;
            // Beside means within 4 px sideways and within 40 px up or down, leaving room for the
            // pointer's height.
            EXPECT_LE(std::abs(x - pointer.x()), 4) << "from " << shown.left() << " to " << shown.right()
                                                    << " for " << pointer.x();
            EXPECT_LE(std::abs(y - pointer.y()), 40) << "from " << shown.top() << " to " << shown.bottom()
                                                     << " for " << pointer.y();
            // The chosen edge point of the tip must fall inside the window frame, not only on the
            // screen.
            EXPECT_TRUE(window->frameGeometry().contains(QPoint(x, y)));
        };
        restOnABadge();

        const QPointF over(viewport->width() / 2.0, viewport->height() / 2.0);
        // An angle delta of -240 is two standard notches of 120, scrolling the list down.
        QWheelEvent wheel(over, viewport->mapToGlobal(over), QPoint(), QPoint(0, -240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        ASSERT_GT(table->verticalScrollBar()->value(), 0);
        // The wheel must have hidden the first tooltip. Otherwise shownTip in the second rest
        // could find the old one and prove nothing.
        ASSERT_TRUE(eventually([] { return shownTip() == nullptr; })) << "the wheel puts the tooltip away";
        restOnABadge();
        QToolTip::hideText();
        ASSERT_TRUE(eventually([] { return shownTip() == nullptr; }));
    }
}

} // namespace
