// SPDX-License-Identifier: MIT
// The rename template edited in the main window, as a person does with mouse and keyboard, at the default
// window size and at smaller ones: the suggestion list opens and closes again and again without the layout
// feeding on itself, opens at its first match, and adds at most its own scroll bar to the panel.
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "app/WorkflowModels.h"
#include "platform/JobPool.h"
#include "platform/Preferences.h"
#include "rename/BatchRenameViewModel.h"
#include "screens/files/rename/AutocompleteTextField.h"
#include "screens/files/rename/BatchRenameView.h"
#include "screens/files/rename/RenameSettingsPanelView.h"
#include "support/Patience.h"
#include "support/SilentDialogs.h"
#include "support/TestFiles.h"
#include "widgets/FileRevealer.h"
#include "workflows/ModelRegistry.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

// Lets the layout settle: size changes travel as posted layout requests.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class RenameTemplateInWindow : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        kv::registerWorkflowModels(models, prefs);
        screens.add(kv::SidebarItem::BatchRename, [this](const kv::ScreenContext& context, QWidget* parent) -> QWidget* {
            return new kv::BatchRenameView(context, &dialogs, parent);
        });
        // With an image listed, every placeholder is offered: more than the list shows at once.
        kv::test::writeFile(dir.filePath("notes.txt"), "text");
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(dir.filePath("photo.png"), "PNG"));
        rename().addFiles({QUrl::fromLocalFile(dir.filePath("notes.txt")), QUrl::fromLocalFile(dir.filePath("photo.png"))});
        ASSERT_TRUE(kv::test::eventually([this] { return !rename().isLoadingMetadata(); }));
        rename().setPattern(kv::RenamePattern::Template);

        const kv::ScreenContext context{models, prefs, revealer};
        window = std::make_unique<kv::MainWindow>(context, screens, [] { return 1'700'000'000.0; },
                                                  kv::MainWindow::Commands{});
        window->resize(GetParam());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kv::test::patienceMs));
        window->select(kv::SidebarItem::BatchRename);
        settle();
        ASSERT_EQ(window->size(), GetParam());
        auto* screen = window->findChild<kv::BatchRenameView*>();
        ASSERT_NE(screen, nullptr);
        panel = screen->settingsPanel();
        field = panel->templateField();
        ASSERT_NE(field, nullptr);
    }
    void TearDown() override {
        window.reset();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    kv::BatchRenameViewModel& rename() { return *models.model<kv::BatchRenameViewModel>(); }
    QPlainTextEdit* editor() const { return field->editor(); }
    QWidget* row(const QString& placeholder) const {
        return field->suggestionList()->findChild<QWidget*>("suggestion:" + placeholder);
    }
    // Vertical scroll bars on screen inside the panel's column (the panel's own scrolling is outside it).
    int barsInsidePanel() const {
        int shown = 0;
        for (QScrollBar* bar : panel->content()->findChildren<QScrollBar*>())
            shown += bar->orientation() == Qt::Vertical && bar->isVisible() ? 1 : 0;
        return shown;
    }

    QTemporaryDir dir;
    kv::MemoryPreferences prefs;
    kv::ModelRegistry models;
    NoRevealer revealer;
    kv::test::SilentDialogs dialogs;
    kv::ScreenFactory screens;
    std::unique_ptr<kv::MainWindow> window;
    kv::RenameSettingsPanelView* panel = nullptr;
    kv::AutocompleteTextField* field = nullptr;
};

// Click, Ctrl+A, BackSpace, then "{" and BackSpace over and over: the list opens at its first match every time,
// in full view, and closes again; then a suggestion picked with the mouse completes the template.
TEST_P(RenameTemplateInWindow, OpeningAndClosingTheSuggestionsAgainAndAgain) {
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), editor());
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    ASSERT_EQ(field->text(), QString());
    ASSERT_EQ(field->suggestions().size(), 12);
    const QString first = field->suggestions().first().placeholder;

    QScrollArea* list = field->suggestionList();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QTest::keyClick(editor(), '{');
        settle();
        ASSERT_TRUE(field->isListShown());
        EXPECT_EQ(list->verticalScrollBar()->value(), 0);
        ASSERT_NE(row(first), nullptr);
        EXPECT_EQ(row(first)->mapTo(list->viewport(), QPoint(0, 0)).y(), 0);
        EXPECT_LE(barsInsidePanel(), 1);
        EXPECT_LE(list->height(), 200);
        // The list lies within what the panel shows.
        const QRect inPanel(list->mapTo(panel->scrollArea()->viewport(), QPoint(0, 0)), list->size());
        EXPECT_TRUE(panel->scrollArea()->viewport()->rect().contains(inPanel));
        // Scrolled to its end before it closes: it opens at the top again all the same.
        ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());

        QTest::keyClick(editor(), Qt::Key_Backspace);
        settle();
        ASSERT_FALSE(field->isListShown());
        EXPECT_EQ(field->text(), QString());
    }

    QTest::keyClicks(editor(), "IMG_{or");
    settle();
    ASSERT_TRUE(field->isListShown());
    ASSERT_NE(row("{original_name}"), nullptr);
    QTest::mouseClick(row("{original_name}"), Qt::LeftButton);
    settle();
    EXPECT_EQ(field->text(), "IMG_{original_name}");
    EXPECT_EQ(rename().templateString(), "IMG_{original_name}");
    EXPECT_EQ(rename().previewNames(), (QStringList{"IMG_notes.txt", "IMG_photo.png"}));
    EXPECT_EQ(QApplication::focusWidget(), editor());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, RenameTemplateInWindow,
                         ::testing::Values(QSize(1100, 720), QSize(1000, 600), QSize(1000, 560)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
