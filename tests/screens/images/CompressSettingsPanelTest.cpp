// SPDX-License-Identifier: MIT
#include "ScreenFixtures.h"

#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "screens/images/compress/CompressSettingsPanelView.h"
#include "widgets/ElidedLabel.h"
#include "widgets/OutputFolderPickerView.h"
#include "workflows/ImageCompressViewModel.h"

#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using kv::CompressSettingsPanelView;
using kv::ImageCompressViewModel;

namespace {

// Each test gets a fresh fixture. Members are built in declaration order, so the temporary
// directory exists before the gated service takes its path. The model is built from the
// preferences and that service. The panel is built last, over the model, with a chooser callback
// that only counts its calls.
class CompressSettingsPanelTest : public ::testing::Test {
protected:
    // The members are already built when this runs, so this only stops a test from running over a
    // directory that could not be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    kv::MemoryPreferences preferences;
    std::shared_ptr<kv::test::GatedCompressionService> service =
        std::make_shared<kv::test::GatedCompressionService>(dir.path());
    ImageCompressViewModel model{preferences, service};
    // The panel never opens a folder dialog itself. It calls back, and the tests read this count
    // to see that a request reached the screen.
    int chooserRequests = 0;
    CompressSettingsPanelView panel{model, [this] { ++chooserRequests; }};
};

} // namespace

// With empty preferences the panel starts at 80. The test expects the label and the slider to
// match that starting value.
TEST_F(CompressSettingsPanelTest, QualityFollowsTheModelAndTheSliderWritesIt) {
    kv::QualityBlock* quality = panel.quality();
    EXPECT_EQ(quality->valueText(), "80%");
    EXPECT_EQ(quality->slider()->value(), 80);

    // Each drag moves the slider and expects three results. The model takes the integer as its
    // quality, the label shows it with a percent sign, and the preferences store it as a double,
    // for example 37 is stored as 37.0.
    const struct {
        int slider;
        const char* shown;
    } drags[] = {{0, "0%"}, {100, "100%"}, {37, "37%"}};
    for (const auto& drag : drags) {
        quality->slider()->setValue(drag.slider);
        EXPECT_EQ(model.compressionQuality(), drag.slider);
        EXPECT_EQ(quality->valueText(), drag.shown);
        EXPECT_EQ(preferences.doubleValue(ImageCompressViewModel::compressionQualityKey), double(drag.slider));
    }

    // A value set elsewhere shows its whole part and does not write a rounded value back.
    model.setCompressionQuality(72.9);
    EXPECT_EQ(quality->valueText(), "72%");
    EXPECT_EQ(quality->slider()->value(), 72);
    EXPECT_EQ(model.compressionQuality(), 72.9);

    // Keyboard steps of one.
    quality->slider()->setFocus();
    // The slider takes keyboard steps of one from its own position. One Right press from 72 makes
    // 73, which replaces 72.9 in the model.
    QTest::keyClick(quality->slider(), Qt::Key_Right);
    EXPECT_EQ(model.compressionQuality(), 73);
}

// The folder has to exist on disk before it is set as the output folder.
TEST_F(CompressSettingsPanelTest, ReplaceOriginalSwapsTheFolderRowForANoteAndKeepsTheFolder) {
    const QString folder = dir.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    model.setOutputFolder(folder);
    // The panel is shown so that isVisible reflects the row and the note. On a widget that was
    // never shown, isVisible is false whatever the panel decided.
    panel.show();
    auto* folderRow = panel.findChild<QWidget*>(QStringLiteral("folderRow"));
    auto* note = panel.findChild<QWidget*>(QStringLiteral("replaceNote"));
    auto* name = panel.findChild<kv::ElidedLabel*>(QStringLiteral("folderName"));
    ASSERT_TRUE(folderRow && note && name);
    EXPECT_TRUE(folderRow->isVisible());
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(name->text(), "exports");

    // A real mouse click on the toggle drives the model. The test expects the folder row and the
    // note to swap, while the stored folder stays as it was.
    QTest::mouseClick(panel.replaceOriginal()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(model.replaceOriginal());
    EXPECT_FALSE(folderRow->isVisible());
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(model.outputFolder(), folder) << "the switch leaves the folder alone";

    // After the second click the row is back and still names the same folder, because that folder
    // was never cleared.
    QTest::mouseClick(panel.replaceOriginal()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(model.replaceOriginal());
    EXPECT_TRUE(folderRow->isVisible());
    EXPECT_EQ(name->text(), "exports");

    // The model changed elsewhere: the switch follows.
    model.setReplaceOriginal(true);
    EXPECT_TRUE(panel.replaceOriginal()->toggle()->isChecked());
}

// The choose button only calls the screen's callback. The clear button resets the model's folder
// to nullopt, after which the default-folder text shows and the clear button hides itself.
TEST_F(CompressSettingsPanelTest, FolderButtonsAskTheScreenOrGoBackToTheDefault) {
    const QString folder = dir.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    model.setOutputFolder(folder);
    panel.show();
    QTest::mouseClick(panel.findChild<QWidget*>(QStringLiteral("chooseFolderButton")), Qt::LeftButton);
    EXPECT_EQ(chooserRequests, 1);

    auto* clear = panel.findChild<QToolButton*>(QStringLiteral("clearFolderButton"));
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(model.outputFolder(), std::nullopt);
    EXPECT_TRUE(panel.findChild<QWidget*>(QStringLiteral("defaultFolderText"))->isVisible());
    EXPECT_FALSE(clear->isVisible());
}

// The panel is resized well past its size, but the test expects it to keep kWidth. The formats
// label should list the five input types in this order.
TEST_F(CompressSettingsPanelTest, KeepsItsWidthAndNamesTheFormats) {
    panel.resize(900, 700);
    EXPECT_EQ(panel.width(), CompressSettingsPanelView::kWidth);
    auto* formats = panel.findChild<QLabel*>(QStringLiteral("supportedFormats"));
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->text(), "PNG, JPEG, HEIC, HEIF, WebP");
}
