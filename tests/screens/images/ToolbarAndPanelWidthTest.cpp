// SPDX-License-Identifier: MIT
// The image screens at every window size and under the keyboard: the settings panels keep their set widths
// while the list gives way, the keyboard comes back to Add Files after its dialog, the toolbar's focus ring is
// as clear as the list's, and the output-folder chooser opens where the tool writes now.
#include "ScreenFixtures.h"

#include "platform/JobPool.h"
#include "screens/frame/FileListScreen.h"
#include "screens/frame/FileTableView.h"
#include "screens/images/compress/CompressSettingsPanelView.h"
#include "screens/images/compress/ImageCompressView.h"
#include "screens/images/converter/ConverterSettingsPanelView.h"
#include "screens/images/converter/ImageConverterView.h"
#include "screens/images/resize/ImageResizeView.h"
#include "screens/images/resize/ResizeSettingsPanelView.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "widgets/Appearance.h"
#include "widgets/OutputFolderPickerView.h"
#include "widgets/ScreenHeader.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using MakeScreen = std::function<kv::FileListScreen*(kv::test::ScreenWorld&, const QList<kv::FileItem>&)>;

// The tool's screen over a list that already holds `listed`.
template <typename Screen> MakeScreen maker() {
    return [](kv::test::ScreenWorld& world, const QList<kv::FileItem>& listed) {
        auto* screen = new Screen(world.context, &world.dialogs);
        screen->model().fileList().replaceAll(listed);
        return screen;
    };
}

// What the smallest window (1000 pixels) leaves a screen beside the sidebar at its ideal width (240), which
// it keeps on every tool, and the splitter's handle.
constexpr int kSmallestScreenWidth = 1000 - 240 - 1;

// Each panel keeps its set width at every size, and the list beside it takes what is left. The screen asks for
// no more than the smallest window can give it, and at that width every column of a long list is in view,
// the name shortened at worst, never scrolled sideways.
TEST(ImagePanelWidths, PanelsKeepTheirWidthsAndTheListGivesWay) {
    const struct {
        const char* tool;
        MakeScreen make;
        int width;
    } screens[] = {
        {"compress", maker<kv::ImageCompressView>(), kv::CompressSettingsPanelView::kWidth},
        {"converter", maker<kv::ImageConverterView>(),
         kv::ConverterSettingsPanelView::kWidth},
        {"resize", maker<kv::ImageResizeView>(), kv::ResizeSettingsPanelView::kWidth},
    };
    ASSERT_EQ(kv::CompressSettingsPanelView::kWidth, 280);
    ASSERT_EQ(kv::ResizeSettingsPanelView::kWidth, 320);
    QTemporaryDir dir;
    QList<kv::FileItem> finished;
    for (int i = 0; i < 40; ++i) {
        const QString path = kv::test::writeImage(dir.filePath(QStringLiteral("screenshot_%1.png").arg(i)), "PNG");
        kv::FileItem item = kv::FileItem::forFile(path, QFileInfo(path).size());
        item.status = kv::ProcessingStatus::completed();
        item.outputPath = path;
        item.outputSize = item.size;
        finished << item;
    }
    for (const auto& tool : screens) {
        kv::test::ScreenWorld world(nullptr);
        std::unique_ptr<kv::FileListScreen> screen(tool.make(world, finished));
        screen->show();
        ASSERT_EQ(screen->tableModel().rowCount(), finished.size()) << tool.tool;
        EXPECT_LE(screen->minimumSizeHint().width(), kSmallestScreenWidth) << tool.tool;
        for (const int width : {880, 780, std::max(screen->minimumSizeHint().width(), 700)}) {
            SCOPED_TRACE(std::string(tool.tool) + " at " + std::to_string(width));
            screen->resize(width, 520);
            QApplication::processEvents();
            ASSERT_NE(screen->panel(), nullptr);
            EXPECT_EQ(screen->panel()->width(), tool.width);
            kv::FileTableView* table = screen->table();
            ASSERT_TRUE(table->verticalScrollBar()->isVisible()) << "a list longer than the window";
            EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
            EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
            EXPECT_GE(table->columnWidth(0), 96);
            if (width >= 780) {
                EXPECT_GE(table->columnWidth(0), 120) << "room enough for a readable name";
            }
        }
    }
}

class ImageScreenKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        screen = std::make_unique<kv::ImageCompressView>(world.context, &world.dialogs);
        screen->resize(880, 670);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), kv::test::patienceMs));
    }
    void TearDown() override {
        service->open();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }
    QToolButton* toolbarButton(const char* actionName) {
        return screen->header()->buttonFor(screen->action(QString::fromLatin1(actionName)));
    }
    kv::ImageCompressViewModel& model() { return *world.models.model<kv::ImageCompressViewModel>(); }

    QTemporaryDir dir;
    std::shared_ptr<kv::test::GatedCompressionService> service =
        std::make_shared<kv::test::GatedCompressionService>(dir.filePath(QStringLiteral("out")));
    kv::test::ScreenWorld world{service};
    std::unique_ptr<kv::ImageCompressView> screen;
};

// Whether the picker was answered with files or cancelled, the keyboard is back on Add Files.
TEST_F(ImageScreenKeyboard, AfterTheFilePickerTheKeyboardIsBackOnAddFiles) {
    const QString image = kv::test::writeImage(dir.filePath(QStringLiteral("a.png")), "PNG");
    const struct {
        const char* answer;
        QStringList files;
        int rowsAfter;
    } answers[] = {{"cancelled", {}, 0}, {"opened", {image}, 1}};
    QToolButton* add = toolbarButton("addFilesAction");
    ASSERT_NE(add, nullptr);
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.answer);
        world.dialogs.filesToChoose = answer.files;
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        EXPECT_EQ(screen->tableModel().rowCount(), answer.rowsAfter);
        EXPECT_EQ(QApplication::focusWidget(), add);
    }
    EXPECT_EQ(world.dialogs.fileRequests, 2);
}

// WCAG's contrast of two colours.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The clearest contrast between the button's edge, where a focus ring is drawn, and the bar behind it.
double ringContrast(QToolButton* button, const QColor& background) {
    const QImage image = button->grab().toImage();
    double best = 1;
    for (int x = 0; x < image.width(); ++x)
        for (const int y : {1, 2, image.height() - 2, image.height() - 3})
            best = std::max(best, contrast(image.pixelColor(x, y), background));
    return best;
}

// A toolbar button with the keyboard on it is outlined at least as clearly as the list's current row (the
// accent colour); without the keyboard it has no such outline.
TEST_F(ImageScreenKeyboard, TheToolbarFocusRingIsAsClearAsTheLists) {
    QToolButton* add = toolbarButton("addFilesAction");
    ASSERT_NE(add, nullptr);
    const QColor background = screen->header()->palette().color(screen->header()->backgroundRole());
    screen->table()->setFocus(Qt::TabFocusReason);
    const double unfocused = ringContrast(add, background);
    add->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(add->hasFocus());
    const double focused = ringContrast(add, background);
    EXPECT_GE(focused, 3.0) << "the ring is hard to see";
    EXPECT_GE(focused, 0.9 * contrast(kv::colors::accent(), background));
    EXPECT_LT(unfocused, 1.5);
}

// The chooser opens at the chosen folder; with none chosen, at the default folder or the nearest of its parents
// that exists.
TEST_F(ImageScreenKeyboard, TheOutputFolderChooserOpensWhereTheToolWrites) {
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    model().setOutputFolder(chosen);
    auto* panel = qobject_cast<kv::CompressSettingsPanelView*>(screen->panel());
    ASSERT_NE(panel, nullptr);
    auto* choose = panel->outputFolder()->findChild<QWidget*>(QStringLiteral("chooseFolderButton"));
    ASSERT_NE(choose, nullptr);
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(world.dialogs.folderRequests, 1);
    EXPECT_EQ(world.dialogs.lastStartFolder, chosen);

    model().setOutputFolder(std::nullopt);
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(world.dialogs.lastStartFolder, kv::FileListScreen::chooserStartFolder(std::nullopt));
    EXPECT_FALSE(world.dialogs.lastStartFolder.isEmpty());
}

TEST(ChooserStartFolder, IsTheFolderOrItsNearestExistingParent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir::cleanPath(dir.path());
    const struct {
        QString folder;
        QString opensAt;
    } cases[] = {
        {root, root},
        {root + QStringLiteral("/missing"), root},
        {root + QStringLiteral("/missing/deeper/still"), root},
        {root + QStringLiteral("/./missing/../"), root},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::FileListScreen::chooserStartFolder(c.folder), c.opensAt) << c.folder.toStdString();
    // A file where the folder should be: its own folder is where the chooser opens.
    kv::test::writeFile(root + QStringLiteral("/file"), "x");
    EXPECT_EQ(kv::FileListScreen::chooserStartFolder(root + QStringLiteral("/file")), root);
}

} // namespace
