// SPDX-License-Identifier: MIT
// Two main windows of one process over the same models: a question in one holds up that window alone, and
// what the answer does stays safe when the other window has changed the list meanwhile.
#include "app/KestrovaneApp.h"
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/JobPool.h"
#include "RecordingPreferences.h"
#include "screens/files/dummy/DummyFileGeneratorView.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "widgets/FileRevealer.h"
#include "widgets/ScreenHeader.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using kv::DummyFileGeneratorView;
using kv::FileItem;

namespace {

class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

using kv::test::eventually;

// A click as the desktop delivers it: to the widget's window at the widget's middle, so that a window held up
// by a question does not get it.
void clickThroughWindow(QWidget* widget) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
}

bool activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window, kv::test::patienceMs);
}

QToolButton* toolbarButton(DummyFileGeneratorView& screen, const char* actionName) {
    return screen.header()->buttonFor(screen.action(QString::fromLatin1(actionName)));
}

QStringList outputsOf(const QList<FileItem>& files) {
    QStringList paths;
    for (const FileItem& item : files)
        paths << item.outputPath.value_or(QString());
    return paths;
}

class TwoWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        model().setOutputFolder(folder.path());
        model().setFileType(kv::DummyFileType::Document);
        model().setNumberOfFiles(2);
        first = app.newWindow();
        first->select(kv::SidebarItem::DummyFileGenerator);
        // File > New Window opens on the tool chosen last.
        second = app.newWindow();
        ASSERT_EQ(second->selectedItem(), kv::SidebarItem::DummyFileGenerator);
        ASSERT_TRUE(activate(second));
        ASSERT_TRUE(activate(first));
    }
    void TearDown() override {
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }
    kv::DummyFileViewModel& model() { return *app.models().model<kv::DummyFileViewModel>(); }
    DummyFileGeneratorView& screenOf(kv::MainWindow* window) {
        return *qobject_cast<DummyFileGeneratorView*>(window->currentScreen());
    }
    bool generated(int count) {
        return eventually([this, count] { return !model().isGenerating() && model().files().size() == count; });
    }

    QTemporaryDir folder;
    kv::KestrovaneApp app{std::make_unique<kv::test::RecordingPreferences>(), std::make_unique<NoRevealer>(),
                          kv::ScreenFactory::standard()};
    QPointer<kv::MainWindow> first;
    QPointer<kv::MainWindow> second;
};

// The first window asks whether to delete the two files it lists. Meanwhile the second window, which takes
// clicks while the first does not, generates two more. The answer deletes the two files it counted; the two
// made since stay listed and on disk.
TEST_F(TwoWindows, ClearAllDeletesOnlyTheFilesItCountedWhileTheOtherWindowGenerates) {
    clickThroughWindow(toolbarButton(screenOf(first), "generateAction"));
    ASSERT_TRUE(generated(2));
    const QStringList earlier = outputsOf(model().files());
    for (const QString& path : earlier)
        ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();

    clickThroughWindow(toolbarButton(screenOf(first), "clearAllAction"));
    auto* question = qobject_cast<QMessageBox*>(screenOf(first).clearAllQuestion());
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question, kv::test::patienceMs));
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    EXPECT_EQ(question->parentWidget()->window(), first.data());
    EXPECT_EQ(question->informativeText(), DummyFileGeneratorView::clearAllMessage(2));

    clickThroughWindow(toolbarButton(screenOf(first), "generateAction"));
    EXPECT_FALSE(model().isGenerating()) << "the window that asks waits for the answer";
    ASSERT_TRUE(activate(second));
    clickThroughWindow(toolbarButton(screenOf(second), "generateAction"));
    EXPECT_TRUE(model().isGenerating()) << "the other window goes on";
    ASSERT_TRUE(generated(4));
    const QStringList since = outputsOf(model().files()).mid(2);
    EXPECT_TRUE(question->isVisible());

    ASSERT_TRUE(activate(question));
    clickThroughWindow(question->findChild<QPushButton*>(QStringLiteral("confirmButton")));
    ASSERT_TRUE(eventually([this] { return !model().isDeleting(); }));
    EXPECT_EQ(outputsOf(model().files()), since);
    for (const QString& path : earlier)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : since)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_TRUE(eventually([this] { return screenOf(first).tableModel().rowCount() == 2; }));
}

// The second window starts a batch while the first one asks, and the answer comes before the batch ends (no
// event is handled between the two clicks): it deletes nothing under the running batch, which owns the list
// while it writes.
TEST_F(TwoWindows, AConfirmedClearAllWaitsForNoBatchItDidNotSee) {
    clickThroughWindow(toolbarButton(screenOf(first), "generateAction"));
    ASSERT_TRUE(generated(2));
    const QStringList earlier = outputsOf(model().files());
    clickThroughWindow(toolbarButton(screenOf(first), "clearAllAction"));
    auto* question = qobject_cast<QMessageBox*>(screenOf(first).clearAllQuestion());
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(activate(second));
    clickThroughWindow(toolbarButton(screenOf(second), "generateAction"));
    ASSERT_TRUE(model().isGenerating());
    clickThroughWindow(question->findChild<QPushButton*>(QStringLiteral("confirmButton")));
    EXPECT_FALSE(model().isDeleting());
    ASSERT_TRUE(eventually([this] { return !model().isGenerating(); }));
    for (const QString& path : earlier)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_EQ(model().files().size(), 4);
}

// The window that asks is closed while the question is open (the application quitting from the other
// window): the question goes with it, nothing is deleted, and the other window goes on.
TEST_F(TwoWindows, AWindowClosedWhileItAsksTakesItsQuestionAlong) {
    clickThroughWindow(toolbarButton(screenOf(first), "generateAction"));
    ASSERT_TRUE(generated(2));
    clickThroughWindow(toolbarButton(screenOf(first), "clearAllAction"));
    QPointer<QWidget> question = screenOf(first).clearAllQuestion();
    ASSERT_TRUE(question);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_FALSE(question);
    EXPECT_EQ(model().files().size(), 2);
    for (const QString& path : outputsOf(model().files()))
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    ASSERT_TRUE(activate(second));
    clickThroughWindow(toolbarButton(screenOf(second), "generateAction"));
    EXPECT_TRUE(generated(4));
}

} // namespace
