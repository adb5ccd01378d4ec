// SPDX-License-Identifier: MIT
// The shared frame configured as other tools configure it: every kind of file, no intake at all, buttons of
// the tool's own; why a row failed, by keyboard; and its questions, which hold up their own window only.
#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/Preferences.h"
#include "screens/frame/FailureReasonView.h"
#include "screens/frame/FileListScreen.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "widgets/ScreenHeader.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kv::FileItem;
using kv::FileListScreen;

namespace {

// A tool whose model is a plain list: added paths become entries at once.
struct PlainTool {
    QList<FileItem> files;
    QStringList added;
    bool running = false;
    int clears = 0;
    int runs = 0;
    QList<FileItem> activated;

    FileListScreen::Config config(bool withIntake) {
        FileListScreen::Config config;
        config.titleKey = "batch_rename";
        config.files = [this] { return files; };
        FileListScreen::Column name;
        name.texts = {"table_column_name", 200, [](const FileItem& item) { return item.name; }, {}, {}};
        config.columns = {name};
        if (withIntake) {
            FileListScreen::Intake intake;
            intake.skipOutputs = false;
            intake.addFiles = [this](const QStringList& paths) {
                added += paths;
                for (const QString& path : paths)
                    files.append(FileItem::forFile(path, 1));
            };
            config.intake = intake;
        }
        FileListScreen::ToolbarButton run;
        run.objectName = QStringLiteral("runAction");
        run.titleKey = "toolbar_add_files";
        run.symbol = QStringLiteral("arrow.triangle.2.circlepath");
        run.needsFiles = true;
        run.enabledWhen = [this] { return !running; };
        run.action = [this] { ++runs; };
        config.extraButtons = {run};
        config.activateRow = [this](const FileItem& item) { activated.append(item); };
        config.clearAll = [this](const QList<QUuid>& askedAbout) {
            ++clears;
            files.removeIf([&askedAbout](const FileItem& item) { return askedAbout.contains(item.id); });
        };
        return config;
    }
};

} // namespace

TEST(FileListScreen, EveryKindOfFileAndOutputsTooWhenTheToolSaysSo) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    kv::test::writeFile(pdf, "%PDF-1.4");
    kv::MemoryPreferences preferences;
    PlainTool tool;
    FileItem done = FileItem::forFile(pdf, 8);
    done.outputPath = pdf;
    tool.files = {done};
    FileListScreen screen(tool.config(true), preferences, nullptr);

    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt")))});
    QApplication::clipboard()->setMimeData(data);
    screen.pasteFiles();
    EXPECT_EQ(tool.added, QStringList{pdf}) << "no type filter, no output filter; a missing file is still skipped";
    screen.refresh();
    EXPECT_EQ(screen.tableModel().rowCount(), 2);
    EXPECT_TRUE(screen.acceptDrops());
}

TEST(FileListScreen, WithoutIntakeThereIsNoAddButtonNoDropAndNoPaste) {
    kv::MemoryPreferences preferences;
    PlainTool tool;
    FileListScreen screen(tool.config(false), preferences, nullptr);
    EXPECT_EQ(screen.action(QStringLiteral("addFilesAction")), nullptr);
    EXPECT_NE(screen.action(QStringLiteral("clearAllAction")), nullptr);
    EXPECT_FALSE(screen.acceptDrops());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.png"));
    kv::test::writeFile(file, "x");
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    QApplication::clipboard()->setMimeData(data);
    screen.pasteFiles();
    screen.addDroppedFiles({QUrl::fromLocalFile(file)});
    EXPECT_TRUE(tool.added.isEmpty());
}

TEST(FileListScreen, ToolButtonsFollowTheListAndTheirOwnCondition) {
    kv::MemoryPreferences preferences;
    PlainTool tool;
    FileListScreen screen(tool.config(true), preferences, nullptr);
    QAction* run = screen.action(QStringLiteral("runAction"));
    ASSERT_NE(run, nullptr);
    const struct {
        int files;
        bool running;
        bool enabled;
    } cases[] = {{0, false, false}, {1, false, true}, {1, true, false}, {0, true, false}};
    for (const auto& c : cases) {
        tool.files.clear();
        for (int i = 0; i < c.files; ++i)
            tool.files.append(FileItem::forFile(QStringLiteral("/tmp/x.png"), 1));
        tool.running = c.running;
        screen.refresh();
        EXPECT_EQ(run->isEnabled(), c.enabled) << c.files << " file(s), running " << c.running;
    }
}

// Ctrl+V with a FIFO among the copied files: the window hands over the real files (a name that is not UTF-8
// included) and returns at once instead of blocking on the FIFO.
TEST(FileListScreen, PastingAFifoSkipsItAndKeepsTheWindowResponsive) {
    kv::test::RawNamesTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString png = dir.filePath(QStringLiteral("a.png"));
    kv::test::writeFile(png, "x");
    const QByteArray rawName = QFile::encodeName(dir.path()) + "/bad\xFF\xFEname.png";
    const int fd = ::open(rawName.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    kv::MemoryPreferences preferences;
    PlainTool tool;
    FileListScreen screen(tool.config(true), preferences, nullptr);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen, kv::test::patienceMs));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(png),
                   QUrl(QStringLiteral("file://") + QString::fromLatin1(rawName.toPercentEncoding("/")))});
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(&screen, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(tool.added.size(), 2);
    EXPECT_EQ(tool.added.first(), png);
    EXPECT_EQ(kv::pathBytes(tool.added.last()), rawName);
}

namespace {

FileItem entry(const QString& path, kv::ProcessingStatus status) {
    FileItem item = FileItem::forFile(path, 1);
    item.status = std::move(status);
    return item;
}

// A click as the desktop delivers it: to the widget's window at the widget's middle, so that a window held up
// by a question does not get it.
void clickThroughWindow(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
}

QToolButton* toolbarButton(FileListScreen& screen, const char* actionName) {
    return screen.header()->buttonFor(screen.action(QString::fromLatin1(actionName)));
}

bool showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window, kv::test::patienceMs);
}

// The failure window the screen shows now; nullptr when none is open.
kv::FailureReasonView* shownFailure(FileListScreen& screen) {
    QWidget* window = screen.previewWindows().window();
    return window ? window->findChild<kv::FailureReasonView*>() : nullptr;
}

class FailedRows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tool.files = {entry(dir.filePath("fine.png"), kv::ProcessingStatus::completed()),
                      entry(dir.filePath("broken.png"), kv::ProcessingStatus::failed(reason))};
        screen = std::make_unique<FileListScreen>(tool.config(true), preferences, nullptr);
        screen->resize(700, 400);
        ASSERT_TRUE(showActive(*screen));
        screen->table()->setFocus(Qt::TabFocusReason);
    }
    void TearDown() override {
        if (QWidget* window = screen->previewWindows().window())
            window->close();
    }
    void goToRow(int row) { screen->table()->setCurrentIndex(screen->tableModel().index(row, 0)); }
    // The current row's menu, opened by Shift+F10; the names of its items.
    QStringList menuOfCurrentRow(QMenu** opened = nullptr) {
        QTest::keyClick(screen->table(), Qt::Key_F10, Qt::ShiftModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return {QStringLiteral("<no menu>")};
        QStringList names;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                names << action->objectName();
        if (opened)
            *opened = menu;
        else
            menu->close();
        return names;
    }

    QTemporaryDir dir;
    // A system's reason, with a path that runs on without a space or any other place to break a line.
    const QString reason =
        QStringLiteral("cannot write /tmp/%1/broken.png: Permission denied").arg(QString(100, QLatin1Char('x')));
    kv::MemoryPreferences preferences;
    PlainTool tool;
    std::unique_ptr<FileListScreen> screen;
};

// Return, Space and the row's menu all lead a failed row to a window naming the file and telling the reason;
// on a row that did not fail they keep doing what they did.
TEST_F(FailedRows, ReturnSpaceAndTheMenuShowTheFileAndWhyItFailed) {
    const std::function<void()> ways[] = {
        [this] { QTest::keyClick(screen->table(), Qt::Key_Return); },
        [this] { QTest::keyClick(screen->table(), Qt::Key_Space); },
        [this] {
            QMenu* menu = nullptr;
            ASSERT_EQ(menuOfCurrentRow(&menu).value(0), "failureReasonAction") << "first in the menu";
            menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("failureReasonAction")));
            QTest::keyClick(menu, Qt::Key_Return);
        },
    };
    int way = 0;
    for (const auto& open : ways) {
        SCOPED_TRACE(way++);
        screen->table()->setFocus(Qt::TabFocusReason);
        goToRow(1);
        open();
        kv::FailureReasonView* view = shownFailure(*screen);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->fileName(), "broken.png");
        EXPECT_EQ(view->folder(), QDir::toNativeSeparators(dir.path()));
        EXPECT_EQ(view->reason(), reason);
        EXPECT_TRUE(view->text()->toPlainText().contains(reason));
        EXPECT_TRUE(view->text()->toPlainText().startsWith("broken.png"));
        EXPECT_EQ(view->window()->windowTitle(), kv::L("failure_window_title"));
        // The whole reason is readable without sideways scrolling: the long path wraps.
        EXPECT_LE(view->text()->document()->idealWidth(), view->text()->viewport()->width() + 1);
        EXPECT_TRUE(tool.activated.isEmpty()) << "a failed row's main action is its reason";
    }

    // The window's button has the keyboard: Space closes it, as Escape does.
    QWidget* window = screen->previewWindows().window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kv::test::patienceMs));
    kv::FailureReasonView* view = shownFailure(*screen);
    EXPECT_EQ(QApplication::focusWidget(), view->closeButton());
    QTest::keyClick(view->closeButton(), Qt::Key_Space);
    EXPECT_EQ(screen->previewWindows().window(), nullptr);
    screen->table()->setFocus(Qt::TabFocusReason);
    goToRow(1);
    QTest::keyClick(screen->table(), Qt::Key_Return);
    window = screen->previewWindows().window();
    ASSERT_TRUE(window && QTest::qWaitForWindowActive(window, kv::test::patienceMs));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(screen->previewWindows().window(), nullptr);

    // The finished row: Return runs its own action, and its menu has no reason to offer.
    ASSERT_TRUE(showActive(*screen));
    screen->table()->setFocus(Qt::TabFocusReason);
    goToRow(0);
    QTest::keyClick(screen->table(), Qt::Key_Return);
    ASSERT_EQ(tool.activated.size(), 1);
    EXPECT_EQ(tool.activated.first().name, "fine.png");
    EXPECT_EQ(shownFailure(*screen), nullptr);
    EXPECT_FALSE(menuOfCurrentRow().contains("failureReasonAction"));
}

// Screen readers hear why a row failed on every one of its cells; a row that did not fail describes nothing.
TEST_F(FailedRows, EveryCellOfAFailedRowDescribesWhy) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(screen->table());
    ASSERT_TRUE(table && table->tableInterface());
    for (int column = 0; column < screen->tableModel().columnCount(); ++column) {
        EXPECT_EQ(table->tableInterface()->cellAt(1, column)->text(QAccessible::Description), reason) << column;
        EXPECT_EQ(table->tableInterface()->cellAt(0, column)->text(QAccessible::Description), QString()) << column;
    }
}

// A tool whose own preview tells the failure (rename) shows that instead of the frame's window.
TEST(FileListScreen, AToolsOwnFailureViewTakesThePlaceOfTheFramesWindow) {
    kv::MemoryPreferences preferences;
    PlainTool tool;
    tool.files = {entry(QStringLiteral("/tmp/gone.txt"), kv::ProcessingStatus::failed(QStringLiteral("gone")))};
    FileListScreen::Config config = tool.config(true);
    QList<FileItem> shown;
    config.showFailure = [&shown](const FileItem& item) { shown.append(item); };
    FileListScreen screen(config, preferences, nullptr);
    ASSERT_TRUE(showActive(screen));
    screen.table()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen.table(), Qt::Key_Return);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().status.errorMessage(), "gone");
    EXPECT_EQ(screen.previewWindows().window(), nullptr);
}

// Two windows over one list, as File > New Window makes them; the questions are the desktop's own.
class TwoWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"a.png", "b.png"})
            tool.files.append(entry(dir.filePath(name), kv::ProcessingStatus::completed()));
        first = std::make_unique<FileListScreen>(tool.config(true), preferences, nullptr);
        second = std::make_unique<FileListScreen>(tool.config(true), preferences, nullptr);
        first->setGeometry(40, 40, 640, 400);
        second->setGeometry(720, 40, 640, 400);
        ASSERT_TRUE(showActive(*second));
        ASSERT_TRUE(showActive(*first));
    }
    // The list changed behind the windows' backs (the model would say so to both).
    void listChanged() {
        first->refresh();
        second->refresh();
    }
    // A person clicks Clear All in the window; its question, open.
    QMessageBox* askToClear(FileListScreen& screen) {
        clickThroughWindow(toolbarButton(screen, "clearAllAction"));
        auto* question = qobject_cast<QMessageBox*>(screen.clearAllQuestion());
        if (question && !QTest::qWaitForWindowExposed(question, kv::test::patienceMs))
            return nullptr;
        return question;
    }
    QStringList listed() const {
        QStringList names;
        for (const FileItem& item : tool.files)
            names << item.name;
        return names;
    }

    QTemporaryDir dir;
    kv::MemoryPreferences preferences;
    PlainTool tool;
    std::unique_ptr<FileListScreen> first;
    std::unique_ptr<FileListScreen> second;
};

// While the first window asks, the second one takes clicks and adds a file; the first one takes none. The
// confirmed clear removes what the question was about and leaves the file added meanwhile.
TEST_F(TwoWindows, AQuestionHoldsUpOnlyItsOwnWindowAndActsOnWhatItAskedAbout) {
    QMessageBox* question = askToClear(*first);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    EXPECT_EQ(question->parentWidget()->window(), first.get());

    clickThroughWindow(toolbarButton(*first, "runAction"));
    EXPECT_EQ(tool.runs, 0) << "the window that asks waits for the answer";
    clickThroughWindow(toolbarButton(*second, "runAction"));
    EXPECT_EQ(tool.runs, 1) << "the other window goes on";

    // The person turns to the second window and adds a file by Ctrl+V.
    ASSERT_TRUE(showActive(*second));
    const QString added = dir.filePath("c.png");
    kv::test::writeFile(added, "x");
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(added)});
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(second->windowHandle(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(tool.added, QStringList{added});
    listChanged();
    EXPECT_EQ(first->tableModel().rowCount(), 3) << "the list behind the question follows";
    EXPECT_TRUE(question->isVisible());

    clickThroughWindow(question->findChild<QPushButton*>(QStringLiteral("confirmButton")));
    listChanged();
    EXPECT_EQ(tool.clears, 1);
    EXPECT_EQ(listed(), QStringList{"c.png"});
    EXPECT_EQ(first->clearAllQuestion(), nullptr);
    clickThroughWindow(toolbarButton(*first, "runAction"));
    EXPECT_EQ(tool.runs, 2) << "answered: the window takes clicks again";
}

// Cancel, or the second window clearing everything first: nothing more is cleared. A question whose entries
// have all gone closes by itself.
TEST_F(TwoWindows, AQuestionWhoseEntriesWentClosesAndClearsNothingMore) {
    QMessageBox* question = askToClear(*first);
    ASSERT_NE(question, nullptr);
    clickThroughWindow(question->findChild<QPushButton*>(QStringLiteral("cancelButton")));
    EXPECT_EQ(tool.clears, 0);
    EXPECT_EQ(listed(), (QStringList{"a.png", "b.png"}));

    QPointer<QMessageBox> asked = askToClear(*first);
    ASSERT_TRUE(asked);
    ASSERT_TRUE(showActive(*second));
    QMessageBox* secondQuestion = askToClear(*second);
    ASSERT_NE(secondQuestion, nullptr);
    EXPECT_TRUE(asked->isVisible()) << "each window asks on its own";
    clickThroughWindow(secondQuestion->findChild<QPushButton*>(QStringLiteral("confirmButton")));
    EXPECT_TRUE(tool.files.isEmpty());
    listChanged();
    EXPECT_TRUE(kv::test::eventually([&asked] { return !asked || !asked->isVisible(); })) << "nothing is left to ask about";
    EXPECT_EQ(first->clearAllQuestion(), nullptr);
    EXPECT_EQ(tool.clears, 1);
}

// The window that asks goes (closed from the other window, or the application quitting): its question goes
// with it, unanswered, and nothing runs on a screen that is gone.
TEST_F(TwoWindows, AWindowThatGoesWhileItAsksTakesItsQuestionAlong) {
    QPointer<QMessageBox> question = askToClear(*first);
    ASSERT_TRUE(question);
    first.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(question);
    EXPECT_EQ(tool.clears, 0);
    EXPECT_EQ(listed(), (QStringList{"a.png", "b.png"}));
    clickThroughWindow(toolbarButton(*second, "runAction"));
    EXPECT_EQ(tool.runs, 1);
}

} // namespace
