// SPDX-License-Identifier: MIT
#include "ScreenFixtures.h"

#include "platform/ByteCountFormat.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "screens/frame/FileIntake.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/RowActionButtons.h"
#include "screens/images/resize/ExportRoot.h"
#include "screens/images/resize/ImageResizeView.h"
#include "screens/images/resize/ResizeSettingsPanelView.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/ImageResizeViewModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using kv::FileItem;
using kv::ImageResizeView;
using kv::ImageResizeViewModel;
using Kind = kv::ProcessingStatus::Kind;

namespace {

// Writes a small icon set for each input into `outputFolder`, as the engine lays one out; inputs whose name
// starts with "bad" fail.
class SetWritingService : public kv::ResizeJobService {
public:
    // The fixture passes "<temp>/out", which nothing creates beforehand, so the folder appears
    // only once a job succeeds.
    explicit SetWritingService(QString outputFolder) : m_outputFolder(std::move(outputFolder)) {}

    // The result comes from the input's name alone: ".../logo.png" yields
    // "out/logo-AppIcon.appiconset" holding a 300-byte and a 100-byte file, both listed as
    // written; a failure carries only its message and no paths.
    kv::ResizeResult process(const QString& source, const kv::ResizeSettings&) const override {
        // completeBaseName drops only the last suffix, so "bad.png" gives "bad"; the prefix match
        // fails "badge.png" too.
        const QString base = QFileInfo(source).completeBaseName();
        if (base.startsWith(QLatin1String("bad")))
            return {false, std::nullopt, QStringLiteral("cannot read")};
        const QString set = m_outputFolder + QLatin1Char('/') + base + QStringLiteral("-AppIcon.appiconset");
        QDir().mkpath(set);
        const QStringList written{set + QStringLiteral("/Icon-20.png"), set + QStringLiteral("/Contents.json")};
        kv::test::writeFile(written[0], QByteArray(300, 'p'));
        kv::test::writeFile(written[1], QByteArray(100, 'j'));
        return {true, written, std::nullopt};
    }

private:
    QString m_outputFolder;
};

// Each test gets a fresh temporary folder and ScreenWorld, with the resize model built over
// SetWritingService instead of the engine; world is declared after dir, so it is torn down before
// the folder is removed.
class ImageResizeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        world = std::make_unique<kv::test::ScreenWorld>(nullptr);
        auto service = std::make_shared<SetWritingService>(dir.filePath(QStringLiteral("out")));
        kv::Preferences& preferences = world->preferences;
        // The lambda holds preferences by reference, so it relies on world outliving every model
        // it makes; every model it builds shares the one service.
        world->models.registerFactory<ImageResizeViewModel>(
            [&preferences, service] { return std::make_unique<ImageResizeViewModel>(preferences, service); });
        // The clipboard outlives each test, so it is emptied for clipboardPaths to start from
        // nothing.
        QApplication::clipboard()->clear();
    }
    void TearDown() override {
        // Waiting on the shared pool keeps a job from writing into the folder after the test, and
        // processEvents then delivers results still queued.
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    // Placeholder bytes, not an image: the fake service never reads its input.
    QString file(const QString& name) const {
        kv::test::writeFile(dir.filePath(name), "image bytes");
        return dir.filePath(name);
    }
    std::unique_ptr<ImageResizeView> makeScreen() {
        return std::make_unique<ImageResizeView>(world->context, &world->dialogs);
    }
    ImageResizeViewModel& model() { return *world->models.model<ImageResizeViewModel>(); }
    // An empty list counts as done as well, so the first test checks the row count before waiting.
    bool allDone() {
        for (const FileItem& item : model().files()) {
            if (item.status.kind() == Kind::Pending || item.status.kind() == Kind::Processing)
                return false;
        }
        return true;
    }
    QStringList clipboardPaths() const {
        return kv::intake::localPaths(kv::intake::clipboardUrls(QApplication::clipboard()->mimeData()));
    }
    // Goes through the row's context menu as a user would; a failed ASSERT here returns only from
    // this helper, and the menu is deleted on return.
    void copyRow(ImageResizeView& screen, int row) {
        std::unique_ptr<QMenu> menu(screen.table()->contextMenuFor(screen.tableModel().index(row, 0), nullptr));
        ASSERT_NE(menu, nullptr);
        auto* copy = menu->findChild<QAction*>(QStringLiteral("copyAction"));
        ASSERT_NE(copy, nullptr);
        copy->trigger();
    }

    QTemporaryDir dir;
    std::unique_ptr<kv::test::ScreenWorld> world;
};

// logo.png succeeds and bad.png fails, so row 0 is the completed entry and row 1 the failed one.
TEST_F(ImageResizeViewTest, CompletedRowsShowTheTotalOutputAndRevealAndCopyTheirSetFolder) {
    auto screen = makeScreen();
    world->dialogs.filesToChoose = {file(QStringLiteral("logo.png")), file(QStringLiteral("bad.png"))};
    screen->chooseFiles();
    ASSERT_EQ(screen->tableModel().rowCount(), 2);
    ASSERT_TRUE(kv::test::eventually([&] { return allDone(); }));

    // Copied now because its input path is needed after the file is deleted below.
    const FileItem done = model().files()[0];
    ASSERT_EQ(done.status.kind(), Kind::Completed);
    const QString set = dir.filePath(QStringLiteral("out/logo-AppIcon.appiconset"));
    // The detail line sums every written file, 300 + 100 = 400 bytes, rather than showing one
    // output.
    EXPECT_EQ(screen->tableModel().index(0, 1).data(kv::FileTableModel::DetailRole).toString(),
              kv::formatByteCount(400))
        << "the total of everything the job wrote";

    auto* doneActions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(0));
    auto* failedActions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(1));
    ASSERT_NE(doneActions, nullptr);
    ASSERT_NE(failedActions, nullptr);
    EXPECT_TRUE(failedActions->button(QStringLiteral("revealButton"))->isHidden()) << "failed rows show no action";
    QToolButton* reveal = doneActions->button(QStringLiteral("revealButton"));
    ASSERT_FALSE(reveal->isHidden());
    QTest::mouseClick(reveal, Qt::LeftButton);
    // Reveal hands over the set folder, not one of the two files inside it.
    EXPECT_EQ(world->revealer.revealed, QStringList{set});

    copyRow(*screen, 0);
    EXPECT_EQ(clipboardPaths(), QStringList{set});
    // The failed entry has no output: its input's folder is copied.
    copyRow(*screen, 1);
    EXPECT_EQ(clipboardPaths(), QStringList{QDir::cleanPath(dir.path())});
    // Outputs gone and input gone: nothing is copied.
    ASSERT_TRUE(QDir(set).removeRecursively());
    ASSERT_TRUE(QFile::remove(done.path));
    copyRow(*screen, 0);
    // The clipboard still held the folder from the last copy, so an empty result shows this copy
    // replaced it.
    EXPECT_TRUE(clipboardPaths().isEmpty());
}

TEST_F(ImageResizeViewTest, AFileAJobWroteCanBeAddedAgainAndClearAllEmptiesTheList) {
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file(QStringLiteral("logo.png")))});
    ASSERT_TRUE(kv::test::eventually([&] { return allDone(); }));
    ASSERT_TRUE(model().files()[0].outputPath.has_value());
    // No output-path filter on this screen: the written icon comes in as a new input.
    screen->addDroppedFiles({QUrl::fromLocalFile(*model().files()[0].outputPath)});
    EXPECT_EQ(screen->tableModel().rowCount(), 2);
    ASSERT_TRUE(kv::test::eventually([&] { return allDone(); }));

    // requestClearAll asks the dialogs for confirmation; the fake answers yes, and both table and
    // model end up empty.
    world->dialogs.confirmAnswer = true;
    screen->requestClearAll();
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    EXPECT_TRUE(model().files().isEmpty());
}

TEST_F(ImageResizeViewTest, TheFolderChooserSetsTheModelsOutputFolder) {
    auto screen = makeScreen();
    auto* choose = screen->settingsPanel()->findChild<QPushButton*>(QStringLiteral("chooseFolderButton"));
    ASSERT_NE(choose, nullptr);
    // std::nullopt acts as a cancelled chooser and leaves the output folder unset.
    world->dialogs.folderToChoose = std::nullopt;
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(model().outputFolder(), std::nullopt);
    world->dialogs.folderToChoose = dir.path();
    QTest::mouseClick(choose, Qt::LeftButton);
    // Both clicks reached the dialog, the cancelled one included.
    EXPECT_EQ(world->dialogs.folderRequests, 2);
    EXPECT_EQ(model().outputFolder(), dir.path());
}

TEST(ResizeExportRoot, FindsTheFolderThatStandsForTheSet) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir::cleanPath(dir.path());
    const auto at = [&](const QString& relative) { return root + QLatin1Char('/') + relative; };
    // Only these two folders exist; the other set paths are never created yet still map to their
    // set folder.
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("A-AppIcon.appiconset"))));
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("plain/deeper/still"))));
    struct Case {
        const char* label;
        QString path;
        QString root;
    };
    // The search climbs at most to the grandparent: x.png in A-custom/one/two stops at its parent
    // since A-custom is three levels up, while ic_launcher.png two levels below A-app-icon reaches
    // it; plain/x.appiconset, never created, maps to its parent, unlike the existing set folder of
    // the first case.
    const Case cases[] = {
        {"an icon set folder itself", at(QStringLiteral("A-AppIcon.appiconset")), at(QStringLiteral("A-AppIcon.appiconset"))},
        {"a file in an icon set", at(QStringLiteral("A-AppIcon.appiconset/Icon-20.png")),
         at(QStringLiteral("A-AppIcon.appiconset"))},
        {"a mac icon set", at(QStringLiteral("A-MacAppIcon.appiconset/icon_16.png")),
         at(QStringLiteral("A-MacAppIcon.appiconset"))},
        {"an image set", at(QStringLiteral("A.imageset/A@2x.png")), at(QStringLiteral("A.imageset"))},
        {"a responsive set", at(QStringLiteral("A-responsive/A-320w.png")), at(QStringLiteral("A-responsive"))},
        {"a custom set", at(QStringLiteral("A-custom/Banner.png")), at(QStringLiteral("A-custom"))},
        {"an android icon below its density folder", at(QStringLiteral("A-app-icon/mipmap-hdpi/ic_launcher.png")),
         at(QStringLiteral("A-app-icon"))},
        {"a drawable below its density folder", at(QStringLiteral("A-drawable/drawable-xhdpi/a.png")),
         at(QStringLiteral("A-drawable"))},
        {"an ordinary input", at(QStringLiteral("plain/photo.png")), at(QStringLiteral("plain"))},
        {"no further than the grandparent", at(QStringLiteral("A-custom/one/two/x.png")),
         at(QStringLiteral("A-custom/one/two"))},
        {"a file named like a set is no set folder", at(QStringLiteral("plain/x.appiconset")),
         at(QStringLiteral("plain"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(kv::resizeExportRoot(c.path), c.root);
    }
}

} // namespace

// A custom preset without sizes has nothing to make: the entry fails saying so, and the service is never asked.
TEST_F(ImageResizeViewTest, ACustomPresetWithoutSizesSaysThereAreNoSizes) {
    auto screen = makeScreen();
    model().setSelectedPreset(kv::ResizePreset::Custom);
    ASSERT_TRUE(model().customSizes().isEmpty());
    world->dialogs.filesToChoose = {file(QStringLiteral("logo.png"))};
    screen->chooseFiles();
    ASSERT_TRUE(kv::test::eventually([this] { return allDone(); }));
    const FileItem* entry = screen->tableModel().entry(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->status.kind(), Kind::Failed);
    // The failure carries the empty-list message specifically, not the general invalid-size one.
    EXPECT_EQ(entry->status.errorMessage(), kv::L("resize_error_no_custom_sizes"));
    EXPECT_NE(entry->status.errorMessage(), kv::L("resize_error_invalid_size"));
    // The check is by folder: SetWritingService creates "out" on any success, so it would exist
    // had a job reached it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out")))) << "nothing was written";
}
