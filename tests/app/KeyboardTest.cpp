// SPDX-License-Identifier: MIT
// Every tool in the main window used with the keyboard alone: the order Tab follows, the focus a person can
// see, the rename panel at the smallest window, and the menus' Alt keys.
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "app/SidebarView.h"
#include "app/WorkflowModels.h"
#include "platform/JobPool.h"
#include "rename/BatchRenameViewModel.h"
#include "RecordingPreferences.h"
#include "screens/files/dummy/DummyFileGeneratorView.h"
#include "screens/files/rename/AutocompleteTextField.h"
#include "screens/files/rename/BatchRenameView.h"
#include "screens/files/rename/RenameSettingsPanelView.h"
#include "screens/frame/FileTableView.h"
#include "screens/images/compress/ImageCompressView.h"
#include "screens/images/converter/ImageConverterView.h"
#include "screens/images/resize/ImageResizeView.h"
#include "support/Patience.h"
#include "support/SilentDialogs.h"
#include "support/TestFiles.h"
#include "support/VisibleChange.h"
#include "widgets/FileRevealer.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"
#include "workflows/ModelRegistry.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kv::MainWindow;
using kv::SidebarItem;
using kv::test::clearlyChangedPixels;

namespace {

// A revealer that does nothing and returns false for any path.
class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

// What a person would call the control: its name, or the name of the nearest part it belongs to.
QString stopName(const QWidget* widget) {
    // Climbs through parents until one has an object name, so an unnamed inner part reports the
    // control it belongs to. Two stops can share a name, as the two removeSizeButton stops do.
    // Returns "<unnamed>" when no ancestor is named.
    for (; widget; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty())
            return widget->objectName();
    }
    return QStringLiteral("<unnamed>");
}

// Builds a MainWindow directly from its own models, recording preferences, silent dialogs and five
// tool screens, without the whole application.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The models are registered before any screen exists, because each view built by the
        // factory reads them from the context.
        kv::registerWorkflowModels(models, prefs);
        screens.add(SidebarItem::ImageCompress, [this](const kv::ScreenContext& context, QWidget* parent) -> QWidget* {
            return new kv::ImageCompressView(context, &dialogs, parent);
        });
        screens.add(SidebarItem::ImageConverter, [this](const kv::ScreenContext& context, QWidget* parent) -> QWidget* {
            return new kv::ImageConverterView(context, &dialogs, parent);
        });
        screens.add(SidebarItem::ImageResize, [this](const kv::ScreenContext& context, QWidget* parent) -> QWidget* {
            return new kv::ImageResizeView(context, &dialogs, parent);
        });
        screens.add(SidebarItem::DummyFileGenerator, [this](const kv::ScreenContext& context, QWidget* parent) -> QWidget* {
            return new kv::DummyFileGeneratorView(context, &dialogs, parent);
        });
        screens.add(SidebarItem::BatchRename, [this](const kv::ScreenContext& context, QWidget* parent) -> QWidget* {
            return new kv::BatchRenameView(context, &dialogs, parent);
        });
    }
    // The window goes first, so its views are destroyed before waiting for jobs and delivering
    // their queued events.
    void TearDown() override {
        window.reset();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    MainWindow& open(QSize size = {1100, 720}) {
        const kv::ScreenContext context{models, prefs, revealer};
        // The window gets a clock that always returns one fixed number, and no commands.
        window = std::make_unique<MainWindow>(context, screens, [] { return 1'700'000'000.0; }, MainWindow::Commands{});
        window->resize(size);
        window->show();
        QApplication::setActiveWindow(window.get());
        // EXPECT, not ASSERT, because the gtest framework's fatal asserts work only in functions
        // returning void, and this one returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), kv::test::patienceMs));
        return *window;
    }
    void show(SidebarItem item) {
        window->select(item);
        // The new screen's layout and the old screen's deletion wait in the event queue.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QString image(const QString& name) {
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }
    QString file(const QString& name) {
        kv::test::writeFile(dir.filePath(name), "text");
        return dir.filePath(name);
    }
    kv::BatchRenameViewModel& rename() { return *models.model<kv::BatchRenameViewModel>(); }

    // The stops Tab visits from the sidebar until it is back there (Shift+Tab with `forward` false).
    QStringList walk(bool forward) {
        window->sidebar()->setFocus(Qt::TabFocusReason);
        QStringList names{stopName(QApplication::focusWidget())};
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
            if (QApplication::focusWidget() == window->sidebar())
                break;
            names << stopName(QApplication::focusWidget());
        }
        return names;
    }

    QTemporaryDir dir;
    kv::test::RecordingPreferences prefs;
    kv::ModelRegistry models;
    NoRevealer revealer;
    kv::test::SilentDialogs dialogs;
    kv::ScreenFactory screens;
    std::unique_ptr<MainWindow> window;
};

// One order in every tool: the sidebar, the toolbar, the list as one stop, then the settings from top to
// bottom; Shift+Tab walks it backwards.
TEST_F(KeyboardTest, TabFollowsEveryToolAsItReads) {
    struct Case {
        SidebarItem tool;
        std::function<void()> setUp;
        QStringList stops;
    };
    // Each setUp fills its model first, so controls that appear only with files or custom sizes
    // are present when the screen is shown.
    const Case cases[] = {
        {SidebarItem::ImageCompress,
         [this] { models.model<kv::ImageCompressViewModel>()->addFiles({image("a.png"), image("b.png")}); },
         {"sidebar", "addFilesAction", "clearAllAction", "togglePanelAction", "fileTable", "qualitySlider",
          "replaceOriginalBlock", "chooseFolderButton"}},
        {SidebarItem::ImageConverter,
         [this] { models.model<kv::ImageConverterViewModel>()->addFiles({image("c.png")}); },
         {"sidebar", "addFilesAction", "convertAllButton", "clearAllAction", "togglePanelAction", "fileTable",
          "targetFormatPicker", "preserveMetadataBlock", "qualitySlider", "replaceOriginalBlock",
          "chooseFolderButton"}},
        {SidebarItem::ImageResize,
         [this] {
             // Two custom sizes each get a remove button, which is why removeSizeButton appears
             // twice among the expected stops.
             auto* model = models.model<kv::ImageResizeViewModel>();
             model->setSelectedPreset(kv::ResizePreset::Custom);
             for (const char* name : {"Banner", "Square"}) {
                 kv::ImageSize size;
                 size.name = QString::fromLatin1(name);
                 size.width = 300;
                 ASSERT_TRUE(model->addCustomSize(size));
             }
             model->setOutputFormat(kv::ImageFormat::Png);
         },
         {"sidebar", "addFilesAction", "togglePanelAction", "fileTable", "presetPicker", "removeSizeButton",
          "removeSizeButton", "addCustomSizeButton", "outputFormatPicker", "resizeModePicker",
          "chooseFolderButton"}},
        {SidebarItem::DummyFileGenerator, [] {},
         {"sidebar", "generateAction", "togglePanelAction", "fileTable", "fileTypePicker", "widthField",
          "heightField", "segment0", "colourWell", "numberOfFilesField", "chooseFolderButton"}},
        {SidebarItem::BatchRename,
         [this] {
             rename().addFiles({QUrl::fromLocalFile(file("x.txt")), QUrl::fromLocalFile(file("y.txt"))});
             rename().setPattern(kv::RenamePattern::Template);
         },
         {"sidebar", "addFilesAction", "renameAllButton", "clearAllAction", "togglePanelAction", "fileTable",
          "patternPicker", "placeholderHelpButton", "templateEditor", "dateFormatPicker", "startNumberField",
          "paddingField"}},
    };
    // The template is read before walking, to show that passing through its editor by Tab leaves
    // it unchanged.
    const QString templateBefore = rename().templateString();
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(kv::rawValue(c.tool).toStdString());
        c.setUp();
        show(c.tool);
        EXPECT_EQ(walk(true).join(", ").toStdString(), c.stops.join(", ").toStdString());
        // Backwards is the same stops without the leading sidebar, reversed, then the sidebar put
        // back in front. For example, sidebar, a, b, c becomes sidebar, c, b, a.
        QStringList backwards = c.stops.mid(1);
        std::reverse(backwards.begin(), backwards.end());
        backwards.prepend(QStringLiteral("sidebar"));
        EXPECT_EQ(walk(false).join(", ").toStdString(), backwards.join(", ").toStdString());
    }
    EXPECT_EQ(rename().templateString(), templateBefore) << "passing through the template changes nothing";
}

// Choosing another tool with Ctrl and a digit while the keyboard is in a screen leaves it on the sidebar, from
// where Tab enters the new screen; it is never lost with the old screen.
TEST_F(KeyboardTest, TheKeyboardOutlivesTheScreenItWasIn) {
    open();
    show(SidebarItem::ImageCompress);
    window->sidebar()->setFocus(Qt::TabFocusReason);
    // One Tab from the sidebar puts focus inside the compress screen, on its first toolbar action.
    QTest::keyClick(window->sidebar(), Qt::Key_Tab);
    ASSERT_EQ(stopName(QApplication::focusWidget()), QStringLiteral("addFilesAction"));
    // Ctrl+2 is pressed while focus is on a control of the screen about to be replaced, and it
    // selects the converter tool.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(window->selectedItem(), SidebarItem::ImageConverter);
    EXPECT_EQ(QApplication::focusWidget(), window->sidebar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(stopName(QApplication::focusWidget()), QStringLiteral("addFilesAction"));
    EXPECT_TRUE(window->currentScreen()->isAncestorOf(QApplication::focusWidget()));
}

// However long the list, and whenever its rows arrived, Tab leaves it in one step; the arrows move through
// it and the row the keyboard is on is in sight.
TEST_F(KeyboardTest, TheListIsOneStopHoweverLong) {
    open();
    show(SidebarItem::BatchRename);
    rename().setPattern(kv::RenamePattern::Sequence);
    QList<QUrl> urls;
    // The 2000 names are zero-padded to four digits: f0000.txt through f1999.txt.
    for (int i = 0; i < 2000; ++i)
        urls << QUrl::fromLocalFile(file(QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0'))));
    rename().addFiles(urls); // added while the screen is shown
    auto* screen = window->findChild<kv::BatchRenameView*>();
    ASSERT_NE(screen, nullptr);
    kv::FileTableView* table = screen->table();
    ASSERT_EQ(table->model()->rowCount(), 2000);
    table->setFocus(Qt::TabFocusReason);
    // End moves to the last row. Events are processed so the scroll to it takes place before the
    // visibility check.
    QTest::keyClick(table, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->currentIndex().row(), 1999);
    EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(table->currentIndex())));
    // One Tab from the 2000-row table reaches the first settings control, with no stop on any row.
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("patternPicker"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("togglePanelAction"));
}

// Every stop of every tool looks clearly different while the keyboard is on it.
TEST_F(KeyboardTest, EveryStopShowsTheFocus) {
    // A custom preset with one size makes the remove-size button exist, so its focus is checked
    // too.
    models.model<kv::ImageResizeViewModel>()->setSelectedPreset(kv::ResizePreset::Custom);
    kv::ImageSize size;
    size.name = QStringLiteral("Banner");
    size.width = 1200;
    ASSERT_TRUE(models.model<kv::ImageResizeViewModel>()->addCustomSize(size));
    rename().addFiles({QUrl::fromLocalFile(file("x.txt"))});
    open();
    for (SidebarItem tool : kv::sidebarOrder()) {
        SCOPED_TRACE(kv::rawValue(tool).toStdString());
        show(tool);
        window->sidebar()->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 40; ++step) {
            QWidget* stop = QApplication::focusWidget();
            // The stop's area in window coordinates is grabbed while it has focus and again after
            // Tab moves away. At least 12 clearly changed pixels must differ between the two
            // images.
            const QRect area(stop->mapTo(window.get(), QPoint(0, 0)), stop->size());
            const QImage focused = window->grab(area).toImage();
            QTest::keyClick(stop, Qt::Key_Tab);
            const QImage unfocused = window->grab(area).toImage();
            EXPECT_GE(clearlyChangedPixels(focused, unfocused), 12)
                << stopName(stop).toStdString() << " shows no focus";
            // The loop breaks only after the comparison, so the last stop before the sidebar is
            // checked as well.
            if (QApplication::focusWidget() == window->sidebar())
                break;
        }
    }
}

// The rename panel at the smallest window, with a long first name and the suggestion list open: every control
// lies within the panel's width, the panel never scrolls sideways (not even when Tab reaches the help button),
// and the example wraps.
TEST_F(KeyboardTest, TheTemplatePanelFitsTheSmallestWindow) {
    const QString longName = QStringLiteral("screenshot_of_a_very_long_file_name_without_any_spaces_at_all_%1.png")
                                 .arg(QString(60, QLatin1Char('x')));
    rename().addFiles({QUrl::fromLocalFile(file(longName)), QUrl::fromLocalFile(file("b.txt"))});
    rename().setPattern(kv::RenamePattern::Template);
    open(QSize(960, 560));
    show(SidebarItem::BatchRename);
    // 960×560 must be the window's minimum size, so the checks below hold at the smallest size a
    // person can reach.
    ASSERT_EQ(window->size(), window->minimumSize());
    auto* screen = window->findChild<kv::BatchRenameView*>();
    auto* panel = qobject_cast<kv::RenameSettingsPanelView*>(screen->panel());
    ASSERT_NE(panel, nullptr);
    kv::AutocompleteTextField* field = panel->templateField();
    field->editor()->setFocus(Qt::MouseFocusReason);
    // Ctrl+End puts the cursor after the template's text. Typing "_{" there opens the suggestion
    // list.
    QTest::keyClick(field->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(field->editor(), "_{");
    ASSERT_TRUE(kv::test::eventually([&] { return field->isListShown(); }));
    QCoreApplication::processEvents();

    QScrollArea* scroll = panel->scrollArea();
    const QRect shown = scroll->viewport()->rect();
    const auto checkInside = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_LE(panel->content()->width(), shown.width());
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
        for (QWidget* control : panel->content()->findChildren<QWidget*>()) {
            // Only visible controls that Tab can reach are checked. Hidden or unfocusable children
            // may lie outside the viewport.
            if (!control->isVisible() || !(control->focusPolicy() & Qt::TabFocus))
                continue;
            const QRect at(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
            EXPECT_GE(at.left(), shown.left()) << stopName(control).toStdString();
            EXPECT_LE(at.right(), shown.right()) << stopName(control).toStdString();
        }
    };
    checkInside("typing a placeholder");
    QWidget* help = panel->findChild<QWidget*>(QStringLiteral("placeholderHelpButton"));
    ASSERT_NE(help, nullptr);
    // Escape closes the suggestion list first. Then Shift+Tab from the editor must land on the
    // help button just before it.
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    QTest::keyClick(field->editor(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), help);
    checkInside("on the help button");
    const QRect button(help->mapTo(scroll->viewport(), QPoint(0, 0)), help->size());
    EXPECT_TRUE(shown.contains(button));

    // Each suggestion's explanation is whole: its rows are as wide as the list shows them.
    for (QWidget* row : field->suggestionList()->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(row->width(), field->suggestionList()->viewport()->width()) << stopName(row).toStdString();

    // A long example makes no tall blank column: in the sequence pattern every part fits without scrolling.
    rename().setPattern(kv::RenamePattern::Sequence);
    // The sequence pattern is checked at a larger window. Two passes of event processing let the
    // layout settle before the scroll bar is read.
    window->resize(1100, 720);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_LE(panel->content()->height(), scroll->viewport()->height());
}

// The menus open with Alt and a letter.
TEST_F(KeyboardTest, MenusHaveAltKeys) {
    open();
    QStringList keys;
    // Every top-level menu records its Alt key, and every non-separator item inside must have a
    // mnemonic of its own.
    for (QAction* menu : window->menuBar()->actions()) {
        keys << QKeySequence::mnemonic(menu->text()).toString();
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator()) {
                EXPECT_FALSE(QKeySequence::mnemonic(item->text()).isEmpty()) << item->text().toStdString();
            }
    }
    // Exactly two menus are expected, opened by Alt+F and Alt+H, in the order they appear.
    EXPECT_EQ(keys, (QStringList{"Alt+F", "Alt+H"}));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(opened, nullptr);
    // Alt+F must open the menu bar's first menu as the active popup.
    EXPECT_EQ(opened, window->menuBar()->actions().first()->menu());
    opened->close();
}

} // namespace
