// SPDX-License-Identifier: MIT
// The image tools' screens under the keyboard and the wheel: Return presses the focused button, the wheel
// scrolls the panel past controls that do not have the focus, and a failed row says why to the keyboard too.
#include "ScreenFixtures.h"

#include "engine/Errors.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "screens/frame/FailureReasonView.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/FileTableView.h"
#include "screens/frame/SettingsPanel.h"
#include "screens/images/compress/ImageCompressView.h"
#include "screens/images/converter/ConverterSettingsPanelView.h"
#include "screens/images/converter/ImageConverterView.h"
#include "screens/images/resize/ImageResizeView.h"
#include "screens/images/resize/ResizeSettingsPanelView.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "widgets/ScreenHeader.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class ControlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        service = std::make_shared<kv::test::GatedCompressionService>(dir.path());
        world = std::make_unique<kv::test::ScreenWorld>(service);
    }
    void TearDown() override {
        service->open();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }
    template <typename Screen> std::unique_ptr<Screen> shown(QSize size = {880, 670}) {
        auto screen = std::make_unique<Screen>(world->context, &world->dialogs);
        screen->resize(size);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get(), kv::test::patienceMs));
        return screen;
    }
    static void wheel(QWidget* over) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
    }

    QTemporaryDir dir;
    std::shared_ptr<kv::test::GatedCompressionService> service;
    std::unique_ptr<kv::test::ScreenWorld> world;
};

// Return and Enter press a focused button, as Space does: a toolbar button, a panel button, a button that
// opens a sheet.
TEST_F(ControlInputTest, ReturnAndEnterPressTheFocusedButton) {
    auto compress = shown<kv::ImageCompressView>();
    auto resize = shown<kv::ImageResizeView>();
    auto* resizePanel = qobject_cast<kv::ResizeSettingsPanelView*>(resize->panel());
    ASSERT_NE(resizePanel, nullptr);
    world->models.model<kv::ImageResizeViewModel>()->setSelectedPreset(kv::ResizePreset::Custom);
    struct Case {
        const char* name;
        QWidget* window;
        std::function<QAbstractButton*()> button;
        std::function<bool()> pressed;
    };
    const Case cases[] = {
        {"add files", compress.get(),
         [&] { return compress->header()->buttonFor(compress->action(QStringLiteral("addFilesAction"))); },
         [&] { return world->dialogs.fileRequests > 0; }},
        {"choose folder", compress.get(),
         [&] { return compress->panel()->findChild<QAbstractButton*>(QStringLiteral("chooseFolderButton")); },
         [&] { return world->dialogs.folderRequests > 0; }},
        {"add custom size", resize.get(), [&] { return resizePanel->addSizeButton(); },
         [&] { return resizePanel->customSizeEditor() != nullptr; }},
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Enter ? " with Enter" : " with Return"));
            world->dialogs.fileRequests = 0;
            world->dialogs.folderRequests = 0;
            if (kv::CustomSizeEditorView* editor = resizePanel->customSizeEditor())
                editor->close();
            ASSERT_TRUE(kv::test::eventually([&] { return !resizePanel->customSizeEditor(); }));
            QApplication::setActiveWindow(c.window);
            QAbstractButton* button = c.button();
            ASSERT_NE(button, nullptr);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->hasFocus());
            QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_TRUE(c.pressed());
        }
    }
    if (kv::CustomSizeEditorView* editor = resizePanel->customSizeEditor())
        editor->close();
}

// In a short window the converter panel scrolls: the wheel over its format menu and its quality slider
// scrolls the panel and leaves both values; once the keyboard is on the menu, the wheel changes it.
TEST_F(ControlInputTest, TheWheelScrollsThePanelPastControlsWithoutFocus) {
    auto screen = shown<kv::ImageConverterView>({500, 410});
    auto& model = *world->models.model<kv::ImageConverterViewModel>();
    auto* panel = qobject_cast<kv::ConverterSettingsPanelView*>(screen->panel());
    ASSERT_NE(panel, nullptr);
    QScrollBar* bar = panel->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the window is short enough for the panel to scroll";
    auto* picker = panel->findChild<QComboBox*>(QStringLiteral("targetFormatPicker"));
    auto* slider = panel->findChild<QSlider*>(QStringLiteral("qualitySlider"));
    ASSERT_TRUE(picker && slider);
    screen->table()->setFocus();
    const kv::ImageFormat format = model.targetFormat();
    const double quality = model.quality();

    wheel(picker);
    EXPECT_EQ(model.targetFormat(), format);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), screen->table()) << "the wheel gives no focus";
    bar->setValue(0);
    wheel(slider);
    EXPECT_EQ(model.quality(), quality);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(picker->focusPolicy(), Qt::StrongFocus);

    picker->setFocus(Qt::TabFocusReason);
    const int scrolled = bar->value();
    wheel(picker);
    EXPECT_NE(model.targetFormat(), format);
    EXPECT_EQ(bar->value(), scrolled);
}

// The tooltip the desktop shows now, found as the person sees it; empty when none is shown.
QString shownToolTip() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* tip = qobject_cast<QLabel*>(window); tip && tip->objectName() == "qtooltip_label" && tip->isVisible())
            return tip->text();
    return {};
}

// The keyboard on a failed row is told why it failed, as the pointer is by the badge's tooltip; Return on it
// shows the whole reason in a window of its own.
TEST_F(ControlInputTest, AFailedRowSaysWhyToTheKeyboard) {
    service->fail = true;
    auto screen = shown<kv::ImageCompressView>();
    kv::test::writeFile(dir.filePath("a.png"), "bytes");
    kv::test::writeFile(dir.filePath("b.png"), "bytes");
    screen->addDroppedFiles({QUrl::fromLocalFile(dir.filePath("a.png")), QUrl::fromLocalFile(dir.filePath("b.png"))});
    service->open();
    auto& model = *world->models.model<kv::ImageCompressViewModel>();
    // Both rows have failed before the keyboard moves over them, however the two jobs were scheduled.
    ASSERT_TRUE(kv::test::eventually([&] {
        return model.files().size() == 2
               && std::all_of(model.files().cbegin(), model.files().cend(), [](const kv::FileItem& file) {
                      return file.status.kind() == kv::ProcessingStatus::Kind::Failed;
                  });
    }));
    const QString reason = model.files()[1].status.errorMessage();
    ASSERT_FALSE(reason.isEmpty());
    kv::FileTableView* table = screen->table();
    EXPECT_EQ(screen->tableModel().index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), reason);

    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(screen->tableModel().index(0, 0));
    QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(table->currentIndex().row(), 1);
    EXPECT_EQ(shownToolTip(), reason);
    QTest::keyClick(table, Qt::Key_Return);
    QWidget* window = screen->previewWindows().window();
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<kv::FailureReasonView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->fileName(), "b.png");
    EXPECT_EQ(view->reason(), reason);
    window->close();
}

} // namespace
