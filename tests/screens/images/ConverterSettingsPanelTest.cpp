// SPDX-License-Identifier: MIT
#include "engine/ImageFormat.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "screens/images/converter/ConverterSettingsPanelView.h"
#include "widgets/ElidedLabel.h"
#include "widgets/OutputFolderPickerView.h"
#include "workflows/ImageConverterViewModel.h"

#include <QComboBox>
#include <QDir>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::ConverterSettingsPanelView;
using kv::ImageConverterViewModel;
using kv::ImageFormat;

namespace {

// Conversions never run in these tests: no file is added.
class NoConversion : public kv::ConversionJobService {
public:
    // Every method returns an empty value, because no file is ever added here and the model never
    // calls them.
    kv::ProcessingResult convert(const QString&, const kv::ConversionSettings&) const override { return {}; }
    QString replacingOutputPath(const QString&, const kv::ConversionSettings&) const override { return {}; }
    QString detectFormat(const QString&) const override { return {}; }
};

// Nothing is built until build() is called. That lets a test put a value into the preferences
// first, so the model can read it when it is created.
class ConverterSettingsPanelTest : public ::testing::Test {
protected:
    kv::MemoryPreferences preferences;
    std::unique_ptr<ImageConverterViewModel> model;
    std::unique_ptr<ConverterSettingsPanelView> panel;
    int chooserRequests = 0;

    // The model is created before the panel that keeps a reference to it. The panel member is
    // declared after the model, so it is destroyed first and never outlives the model.
    void build() {
        model = std::make_unique<ImageConverterViewModel>(preferences, std::make_shared<NoConversion>());
        panel = std::make_unique<ConverterSettingsPanelView>(*model, [this] { ++chooserRequests; });
    }
};

} // namespace

// The test expects exactly eight entries. Each one is labelled with its localised key, in the same
// order as the ImageFormat values.
TEST_F(ConverterSettingsPanelTest, TheMenuListsTheEightFormatsAndWritesTheChoiceIntoTheModel) {
    build();
    QComboBox* menu = panel->targetFormat();
    ASSERT_EQ(menu->count(), 8);
    const char* keys[] = {"converter_format_png",  "converter_format_jpeg", "converter_format_heic",
                          "converter_format_webp", "converter_format_tiff", "converter_format_bmp",
                          "converter_format_svg",  "converter_format_ico"};
    // The index i is printed with each failure so the entry that is out of place can be found.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(menu->itemText(i), kv::L(keys[i])) << i;
    EXPECT_EQ(menu->currentIndex(), 0) << "PNG when nothing is stored";

    // Index 3 is WebP. The choice goes into the model, and it is stored under the raw name "WebP".
    menu->setCurrentIndex(3);
    EXPECT_EQ(model->targetFormat(), ImageFormat::WebP);
    EXPECT_EQ(preferences.stringValue(ImageConverterViewModel::targetFormatKey), QStringLiteral("WebP"));
    // A change made elsewhere shows in the menu.
    model->setTargetFormat(ImageFormat::Ico);
    // Ico is the eighth entry, so setting it on the model moves the menu to index 7.
    EXPECT_EQ(menu->currentIndex(), 7);
}

TEST_F(ConverterSettingsPanelTest, AStoredFormatIsSelectedWhenThePanelOpens) {
    // The stored raw name "TIFF" is read when the model is created, so the menu opens at index 4.
    // The quality group is hidden because TIFF does not use it.
    preferences.setString(ImageConverterViewModel::targetFormatKey, QStringLiteral("TIFF"));
    build();
    EXPECT_EQ(panel->targetFormat()->currentIndex(), 4);
    EXPECT_FALSE(panel->isQualityShown());
}

// The quality is set to 64 once, then every format is selected in turn. The test checks that the
// panel's visibility matches usesQuality, and that neither the model's value nor the label changes
// when the group hides.
TEST_F(ConverterSettingsPanelTest, QualityShowsOnlyForFormatsThatUseItAndKeepsItsValue) {
    build();
    model->setQuality(64);
    const struct {
        ImageFormat format;
        bool shown;
    } cases[] = {{ImageFormat::Png, true},   {ImageFormat::Jpeg, true}, {ImageFormat::Heic, true},
                 {ImageFormat::WebP, true},  {ImageFormat::Tiff, false}, {ImageFormat::Bmp, false},
                 {ImageFormat::Svg, true},   {ImageFormat::Ico, true}};
    for (const auto& c : cases) {
        // The enum value is used directly as the menu index, which relies on the menu order
        // matching ImageFormat.
        panel->targetFormat()->setCurrentIndex(static_cast<int>(c.format));
        EXPECT_EQ(panel->isQualityShown(), c.shown) << kv::rawValue(c.format).toStdString();
        EXPECT_EQ(ConverterSettingsPanelView::usesQuality(c.format), c.shown);
        EXPECT_EQ(model->quality(), 64.0) << "hiding the group leaves the quality alone";
        EXPECT_EQ(panel->quality()->valueText(), QStringLiteral("64%"));
    }
}

TEST_F(ConverterSettingsPanelTest, SwitchesAndSliderWriteTheModel) {
    build();
    // With no stored value, the converter's quality starts at 90, unlike the compressor's 80.
    EXPECT_EQ(panel->quality()->valueText(), QStringLiteral("90%"));
    panel->quality()->slider()->setValue(0);
    EXPECT_EQ(model->quality(), 0.0);
    panel->quality()->slider()->setValue(100);
    EXPECT_EQ(panel->quality()->valueText(), QStringLiteral("100%"));

    // Metadata is kept by default. One click turns it off in the model, and the preferences store
    // false for it.
    ASSERT_TRUE(panel->preserveMetadata()->toggle()->isChecked());
    panel->preserveMetadata()->toggle()->click();
    EXPECT_FALSE(model->preserveMetadata());
    EXPECT_EQ(preferences.boolValue(ImageConverterViewModel::preserveMetadataKey), false);

    // The directory is local to this test. The folder must exist before the model takes it as the
    // output folder.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    model->setOutputFolder(folder);
    // The panel is shown so that the visibility checks on the folder row and the note mean
    // something.
    panel->show();
    auto* folderRow = panel->findChild<QWidget*>(QStringLiteral("folderRow"));
    auto* note = panel->findChild<QWidget*>(QStringLiteral("replaceNote"));
    auto* name = panel->findChild<kv::ElidedLabel*>(QStringLiteral("folderName"));
    ASSERT_TRUE(folderRow && note && name);
    EXPECT_EQ(name->text(), "exports");
    // The test expects the same swap between the folder row and the note as on the compress panel.
    // The stored folder must come back unchanged when the switch is turned off again.
    panel->replaceOriginal()->toggle()->click();
    EXPECT_TRUE(model->replaceOriginal());
    EXPECT_FALSE(folderRow->isVisible());
    EXPECT_TRUE(note->isVisible());
    panel->replaceOriginal()->toggle()->click();
    EXPECT_FALSE(model->replaceOriginal());
    EXPECT_TRUE(folderRow->isVisible());
    EXPECT_EQ(name->text(), "exports") << "the folder survives the switch";
}
