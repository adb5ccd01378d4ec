// SPDX-License-Identifier: MIT
// The image tools' settings panels laid out in a real screen at the default window, a smaller one and the
// smallest the window allows: every control lies inside the panel's scrollable column, whole, within its
// parent, and no two controls overlap.
#include "ScreenFixtures.h"

#include "platform/JobPool.h"
#include "screens/frame/SettingsPanel.h"
#include "screens/images/compress/ImageCompressView.h"
#include "screens/images/converter/ImageConverterView.h"
#include "screens/images/resize/ImageResizeView.h"
#include "screens/images/resize/ResizePreviewGrid.h"
#include "screens/images/resize/ResizeSettingsPanelView.h"
#include "support/Patience.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using kv::ImageFormat;
using kv::ResizePreset;

namespace {

// The screen's share of the main window (the sidebar takes the rest) at 1100x720, 1000x600 and the minimum
// window of 720x460.
const QSize screenSizes[] = {{880, 670}, {780, 550}, {500, 410}};

QString describe(const QWidget* widget) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QSlider*>(widget) || qobject_cast<const QLabel*>(widget)
           || qobject_cast<const kv::SizePreviewCard*>(widget);
}

// Everything wrong with the panel's layout, as readable lines.
QStringList layoutProblems(kv::SettingsPanelFrame& panel) {
    QStringList problems;
    QWidget* content = panel.content();
    QScrollArea* scroll = panel.scrollArea();
    if (content->width() > scroll->viewport()->width())
        problems << QStringLiteral("the column is wider than the panel shows");
    if (content->height() > scroll->viewport()->height() && !scroll->verticalScrollBar()->isVisible())
        problems << QStringLiteral("the column is taller than the panel and cannot be scrolled");
    const std::function<void(QWidget*)> visit = [&](QWidget* parent) {
        QList<QWidget*> shown;
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isHidden() || child->isWindow())
                continue;
            shown.append(child);
            // A grid cell's remove button straddles its card's corner on purpose and may reach past the cell.
            if (child->objectName() == QLatin1String("removeSizeButton"))
                continue;
            if (!parent->rect().contains(child->geometry()) && !qobject_cast<QScrollArea*>(parent->parentWidget()))
                problems << describe(child) + QStringLiteral(" is cut off by ") + describe(parent);
            if (isControl(child) && (child->width() < 4 || child->height() < 4))
                problems << describe(child) + QStringLiteral(" is squeezed to nothing");
        }
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                if (shown[i]->objectName() == QLatin1String("removeSizeButton")
                    || shown[j]->objectName() == QLatin1String("removeSizeButton"))
                    continue;
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    problems << describe(shown[i]) + QStringLiteral(" overlaps ") + describe(shown[j]);
            }
        }
        for (QWidget* child : std::as_const(shown))
            visit(child);
    };
    visit(content);
    return problems;
}

class PanelLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        world = std::make_unique<kv::test::ScreenWorld>(nullptr);
    }
    void TearDown() override {
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    // Lays the screen out at each size and checks its panel.
    template <typename Screen> void checkAtEverySize(Screen& screen, const char* label) {
        auto* panel = qobject_cast<kv::SettingsPanelFrame*>(screen.panel());
        ASSERT_NE(panel, nullptr);
        screen.show();
        for (const QSize& size : screenSizes) {
            SCOPED_TRACE(std::string(label) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            screen.resize(size);
            QCoreApplication::processEvents();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen, kv::test::patienceMs));
            // The layouts settle over a couple of passes (the size grid re-flows to its width).
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(panel->isVisible());
            const QStringList problems = layoutProblems(*panel);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<kv::test::ScreenWorld> world;
};

TEST_F(PanelLayoutTest, CompressPanelFitsOrScrollsAtEveryWindowSize) {
    kv::ImageCompressView screen(world->context, &world->dialogs);
    checkAtEverySize(screen, "compress");
}

TEST_F(PanelLayoutTest, ConverterPanelFitsOrScrollsAtEveryWindowSize) {
    kv::ImageConverterView screen(world->context, &world->dialogs);
    auto& model = *world->models.model<kv::ImageConverterViewModel>();
    for (const ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Tiff}) {
        model.setTargetFormat(format);
        checkAtEverySize(screen, format == ImageFormat::Jpeg ? "converter, JPEG" : "converter, TIFF");
    }
    model.setOutputFolder(dir.path());
    checkAtEverySize(screen, "converter, chosen folder");
}

TEST_F(PanelLayoutTest, ResizePanelShowsEverySizeCardAndControlAtEveryWindowSize) {
    kv::ImageResizeView screen(world->context, &world->dialogs);
    auto& model = *world->models.model<kv::ImageResizeViewModel>();
    auto* panel = qobject_cast<kv::ResizeSettingsPanelView*>(screen.panel());
    ASSERT_NE(panel, nullptr);

    model.setSelectedPreset(ResizePreset::Custom);
    for (int i = 1; i <= 7; ++i) {
        kv::ImageSize size;
        size.name = QStringLiteral("size-%1").arg(i);
        size.width = 100 * i;
        ASSERT_TRUE(model.addCustomSize(size));
    }
    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP}) {
        ASSERT_TRUE(model.setOutputFormat(format));
        checkAtEverySize(screen, "resize, custom");
        // Every card of the grid is there to be seen: the grid is as tall as all its cards (the panel
        // scrolls, not the grid) and the add button sits below it.
        kv::ResizePreviewGrid* grid = panel->sizeGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->cards().size(), 7);
        EXPECT_GE(panel->addSizeButton()->geometry().top(), grid->geometry().bottom());
        for (const kv::SizePreviewCard* card : grid->cards())
            EXPECT_TRUE(grid->rect().contains(QRect(card->mapTo(grid, QPoint(0, 0)), card->QWidget::size())))
                << card->nameText().toStdString();
    }
    model.setSelectedPreset(ResizePreset::IosAppIcon);
    checkAtEverySize(screen, "resize, iOS app icon");
}

TEST(SizePreviewGridLabels, CardsLeaveOutTheSharedPrefixAndKeepTheFullNameInTheirTooltip) {
    struct Case {
        QStringList names;
        QStringList labels;
    };
    const Case cases[] = {
        {{"AppIcon-20pt@2x", "AppIcon-20pt@3x", "AppIcon-1024pt"}, {"20pt@2x", "20pt@3x", "1024pt"}},
        {{"MacIcon-16pt", "MacIcon-16pt@2x"}, {"16pt", "16pt@2x"}},
        {{"icon_small", "icon_large"}, {"small", "large"}},
        // No separator in the shared part, a single size, or a name that is all prefix: names stay whole.
        {{"mdpi", "hdpi", "xhdpi"}, {"mdpi", "hdpi", "xhdpi"}},
        {{"AppIcon-20pt@2x"}, {"AppIcon-20pt@2x"}},
        {{"Icon-", "Icon-large"}, {"Icon-", "Icon-large"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::ResizePreviewGrid::cardLabels(c.names), c.labels) << c.names.join(QLatin1Char(',')).toStdString();

    kv::ResizePreviewGrid grid;
    grid.setSizes(kv::presetSizes(ResizePreset::IosAppIcon), false, {});
    QStringList shown;
    for (const kv::SizePreviewCard* card : grid.cards()) {
        shown << card->shownName();
        EXPECT_TRUE(card->toolTip().startsWith(card->nameText())) << card->toolTip().toStdString();
    }
    // No two cards read the same, and none is cut short.
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size()) << shown.join(QLatin1Char(',')).toStdString();
    for (const QString& name : std::as_const(shown))
        EXPECT_FALSE(name.endsWith(QChar(0x2026))) << name.toStdString();
}

} // namespace
