// SPDX-License-Identifier: MIT
// Every tool's failed rows tell why by keyboard, in the application's own window: Return on the row and the
// first item of its menu show the reason (the rename preview where the tool has one that tells it, else a
// window naming the file), and the row describes it to assistive tools.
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
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kv::FileItem;
using kv::SidebarItem;

namespace {

class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

using kv::test::eventually;

bool failed(const QList<FileItem>& files) {
    return !files.isEmpty() && files.first().status.kind() == kv::ProcessingStatus::Kind::Failed;
}

// Makes the first entry of a tool's list fail as it would for a person, through the tool's own model.
using Failing = std::function<std::optional<FileItem>(kv::ModelRegistry& models, const QString& folder)>;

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

struct Tool {
    SidebarItem item;
    Failing fail;
    bool hasOwnFailureView = false; // the rename preview
};

std::vector<Tool> tools() {
    return {
        {SidebarItem::ImageCompress, unreadableImage<kv::ImageCompressViewModel>()},
        {SidebarItem::ImageConverter, unreadableImage<kv::ImageConverterViewModel>()},
        {SidebarItem::ImageResize, unreadableImage<kv::ImageResizeViewModel>()},
        {SidebarItem::DummyFileGenerator,
         [](kv::ModelRegistry& models, const QString& folder) -> std::optional<FileItem> {
             // The output folder is taken by a file: the document cannot be written there.
             const QString taken = folder + QStringLiteral("/taken");
             kv::test::writeFile(taken, "x");
             kv::DummyFileViewModel& model = *models.model<kv::DummyFileViewModel>();
             model.setOutputFolder(taken);
             model.setFileType(kv::DummyFileType::Document);
             model.setNumberOfFiles(1);
             model.generateFiles();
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
             QFile::remove(path);
             model.renameAll();
             if (!eventually([&model] { return failed(model.files()); }))
                 return std::nullopt;
             return model.files().first();
         },
         true},
    };
}

class FailedRowInEveryTool : public ::testing::TestWithParam<Tool> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    // What the screen's auxiliary window tells about the row: the file's name and the reason.
    static std::pair<QString, QString> told(kv::FileListScreen& screen) {
        QWidget* window = screen.previewWindows().window();
        if (!window)
            return {};
        if (auto* view = window->findChild<kv::FailureReasonView*>())
            return {view->fileName(), view->reason()};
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
    kv::KestrovaneApp app(std::make_unique<kv::test::RecordingPreferences>(), std::make_unique<NoRevealer>(),
                          kv::ScreenFactory::standard());
    kv::MainWindow* window = app.newWindow();
    window->select(tool.item);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, kv::test::patienceMs));
    auto* screen = qobject_cast<kv::FileListScreen*>(window->currentScreen());
    ASSERT_NE(screen, nullptr);

    const std::optional<FileItem> entry = tool.fail(app.models(), dir.path());
    ASSERT_TRUE(entry);
    const QString reason = entry->status.errorMessage();
    ASSERT_FALSE(reason.isEmpty());
    ASSERT_TRUE(eventually([screen] { return screen->tableModel().rowCount() == 1; }));
    ASSERT_TRUE(eventually([screen] {
        const FileItem* shown = screen->tableModel().entry(0);
        return shown && shown->status.kind() == kv::ProcessingStatus::Kind::Failed;
    }));

    kv::FileTableView* table = screen->table();
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(screen->tableModel().index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    EXPECT_EQ(told(*screen), std::make_pair(entry->name, reason));
    EXPECT_EQ(screen->previewWindows().window()->findChild<kv::FailureReasonView*>() == nullptr,
              tool.hasOwnFailureView);
    screen->previewWindows().window()->close();

    QApplication::setActiveWindow(window);
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().constFirst()->objectName(), "failureReasonAction");
    // Opened from the keyboard, it starts on its first item: Return alone takes it.
    EXPECT_EQ(menu->activeAction(), menu->actions().constFirst());
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(told(*screen), std::make_pair(entry->name, reason));
    if (QWidget* shown = screen->previewWindows().window())
        shown->close();

    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(table);
    ASSERT_TRUE(cells && cells->tableInterface());
    EXPECT_EQ(cells->tableInterface()->cellAt(0, 0)->text(QAccessible::Description), reason);
}

INSTANTIATE_TEST_SUITE_P(Tools, FailedRowInEveryTool, ::testing::ValuesIn(tools()),
                         [](const ::testing::TestParamInfo<Tool>& info) {
                             return kv::title(info.param.item).remove(QLatin1Char(' ')).toStdString();
                         });

} // namespace
