// SPDX-License-Identifier: MIT
// The resize settings panel, its output size grid and the custom size editor, over a model whose jobs never
// run (nothing is added here).
#include "ScreenFixtures.h"

#include "engine/resize/ResizeGeometry.h"
#include "platform/Localization.h"
#include "screens/images/resize/CustomSizeEditorView.h"
#include "screens/images/resize/ResizePreviewGrid.h"
#include "screens/images/resize/ResizeSettingsPanelView.h"
#include "support/Patience.h"
#include "workflows/ImageResizeViewModel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using kv::CustomSizeEditorView;
using kv::ImageFormat;
using kv::ImageResizeViewModel;
using kv::ImageSize;
using kv::ResizePreset;
using kv::ResizeSettingsPanelView;

namespace {

// Every job fails, but no file is added in these tests, so process is only there to build the
// model.
class NoResizeService : public kv::ResizeJobService {
public:
    kv::ResizeResult process(const QString&, const kv::ResizeSettings&) const override {
        return {false, std::nullopt, QStringLiteral("not in these tests")};
    }
};

// Fields other than the three given keep ImageSize's defaults.
ImageSize customSize(const QString& name, std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
    ImageSize size;
    size.name = name;
    size.width = width;
    size.height = height;
    return size;
}

// Members are built in declaration order: preferences before model, model before panel, and
// folderRequests is already 0 before the panel exists, so the panel's folder callback can count
// from the start.
class ResizeSettingsPanelTest : public ::testing::Test {
protected:
    // The panel is given a callback in place of a folder dialog; it captures this and only counts
    // calls.
    ResizeSettingsPanelTest()
        : model(preferences, std::make_shared<NoResizeService>()),
          panel(model, [this] { ++folderRequests; }) {}

    // Lists the format picker's items in their shown order, reading each item's data as an
    // ImageFormat.
    QList<ImageFormat> offeredFormats() const {
        QList<ImageFormat> formats;
        for (int i = 0; i < panel.formatPicker()->count(); ++i)
            formats.append(static_cast<ImageFormat>(panel.formatPicker()->itemData(i).toInt()));
        return formats;
    }
    // Selects by item data rather than text; findData gives -1 when the value is not offered,
    // which the ASSERT turns into a failure that returns from this helper. The tests show the
    // index change reaches the model.
    void choose(QComboBox* picker, int value) {
        const int index = picker->findData(value);
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
    }
    // Empty when the panel has no grid, which is the case for the custom preset before any size is
    // added.
    QStringList cardNames() const {
        QStringList names;
        if (kv::ResizePreviewGrid* grid = panel.sizeGrid()) {
            for (const kv::SizePreviewCard* card : grid->cards())
                names.append(card->nameText());
        }
        return names;
    }
    // Opens the editor from the panel's add button, types the entry and presses add.
    CustomSizeEditorView* typeIntoNewEditor(const CustomSizeEditorView::Entry& entry) {
        QTest::mouseClick(panel.addSizeButton(), Qt::LeftButton);
        CustomSizeEditorView* editor = panel.customSizeEditor();
        // Returns nullptr when the add button opened no editor, so callers assert on the result.
        if (!editor)
            return nullptr;
        // keyClicks with an empty string types nothing, so blank parts of the entry leave their
        // field empty.
        QTest::keyClicks(editor->nameField(), entry.name);
        QTest::keyClicks(editor->widthField(), entry.width);
        QTest::keyClicks(editor->heightField(), entry.height);
        QTest::keyClicks(editor->scaleField(), entry.scale);
        return editor;
    }

    kv::MemoryPreferences preferences;
    ImageResizeViewModel model;
    int folderRequests = 0;
    ResizeSettingsPanelView panel;
};

TEST_F(ResizeSettingsPanelTest, ChoosingAPresetReachesTheModelAndSetsFormatsAndSizes) {
    // Start away from the first preset, so that every choice below is a change the model stores.
    model.setSelectedPreset(ResizePreset::Custom);
    // Each preset in allResizePresets is chosen through the picker, checking the model, the stored
    // preference and what the panel then shows.
    for (const ResizePreset preset : kv::allResizePresets) {
        SCOPED_TRACE(kv::rawValue(preset).toStdString());
        choose(panel.presetPicker(), static_cast<int>(preset));
        EXPECT_EQ(model.selectedPreset(), preset);
        // The choice is written to preferences under selectedPresetKey as the preset's raw value.
        EXPECT_EQ(preferences.stringValue(QString::fromLatin1(ImageResizeViewModel::selectedPresetKey)),
                  kv::rawValue(preset));
        // The picker offers exactly the preset's allowed formats in the same order, and its
        // current item follows the model's output format.
        EXPECT_EQ(offeredFormats(), ImageResizeViewModel::allowedFormats(preset));
        EXPECT_EQ(static_cast<ImageFormat>(panel.formatPicker()->currentData().toInt()), model.outputFormat());

        QStringList expected;
        for (const ImageSize& size : kv::presetSizes(preset))
            expected.append(size.name);
        // Cards show the preset's sizes by name in the preset's order.
        EXPECT_EQ(cardNames(), expected);
        const bool custom = preset == ResizePreset::Custom;
        EXPECT_EQ(!panel.addSizeButton()->isHidden(), custom) << "the add button belongs to the custom preset";
        // The count label is hidden exactly when the preset lists no sizes.
        EXPECT_EQ(panel.sizeCount()->isHidden(), expected.isEmpty());
        if (!expected.isEmpty()) {
            EXPECT_EQ(panel.sizeCount()->text(), kv::L("resize_output_sizes_count").arg(expected.size()));
            for (int i = 0; i < expected.size(); ++i)
                EXPECT_EQ(panel.sizeGrid()->removeButton(i), nullptr) << "fixed sizes cannot be removed";
        }
    }
}

TEST_F(ResizeSettingsPanelTest, TheFormatDecidesWhetherQualityShows) {
    choose(panel.presetPicker(), static_cast<int>(ResizePreset::Custom));
    choose(panel.formatPicker(), static_cast<int>(ImageFormat::Jpeg));
    EXPECT_EQ(model.outputFormat(), ImageFormat::Jpeg);
    EXPECT_TRUE(panel.isQualityShown());
    // The slider value is the quality in percent: 37 on the slider is 37.0 in the model and "37%"
    // on the label.
    panel.quality()->slider()->setValue(37);
    EXPECT_EQ(model.quality(), 37.0);
    EXPECT_EQ(panel.quality()->valueText(), QStringLiteral("37%"));

    // The icon preset writes PNG only: the picker follows and quality goes away.
    choose(panel.presetPicker(), static_cast<int>(ResizePreset::IosAppIcon));
    EXPECT_EQ(offeredFormats(), QList<ImageFormat>{ImageFormat::Png});
    // Switching to a preset that cannot keep JPEG moves the model to PNG too, not just the picker.
    EXPECT_EQ(model.outputFormat(), ImageFormat::Png);
    EXPECT_FALSE(panel.isQualityShown());

    // Across these steps quality shows for JPEG and WebP and hides for PNG, following the format
    // chosen, not the preset.
    choose(panel.presetPicker(), static_cast<int>(ResizePreset::AndroidAppIcon));
    choose(panel.formatPicker(), static_cast<int>(ImageFormat::WebP));
    EXPECT_TRUE(panel.isQualityShown());
    choose(panel.formatPicker(), static_cast<int>(ImageFormat::Png));
    EXPECT_FALSE(panel.isQualityShown());
}

TEST_F(ResizeSettingsPanelTest, ModeAndFolderRowWriteTheModel) {
    // The mode row works both ways: the picker writes the model and a change made on the model
    // moves the picker.
    choose(panel.modePicker(), static_cast<int>(kv::ResizeMode::Stretch));
    EXPECT_EQ(model.resizeMode(), kv::ResizeMode::Stretch);
    model.setResizeMode(kv::ResizeMode::Fit);
    EXPECT_EQ(static_cast<kv::ResizeMode>(panel.modePicker()->currentData().toInt()), kv::ResizeMode::Fit);

    // This local shadows the fixture's choose helper for the rest of the test.
    auto* choose = panel.findChild<QPushButton*>(QStringLiteral("chooseFolderButton"));
    ASSERT_NE(choose, nullptr);
    QTest::mouseClick(choose, Qt::LeftButton);
    // The click reaches the callback passed in the constructor exactly once.
    EXPECT_EQ(folderRequests, 1);

    model.setOutputFolder(QStringLiteral("/tmp"));
    auto* clear = panel.findChild<QToolButton*>(QStringLiteral("clearFolderButton"));
    ASSERT_NE(clear, nullptr);
    // Clearing leaves the folder unset, not an empty string.
    clear->click();
    EXPECT_EQ(model.outputFolder(), std::nullopt) << "back to the default folder";
}

TEST_F(ResizeSettingsPanelTest, CustomSizesAreAddedThroughTheEditorAndRemovedFromTheGrid) {
    choose(panel.presetPicker(), static_cast<int>(ResizePreset::Custom));
    // With the custom preset and no sizes yet there is no grid at all, only the add button.
    EXPECT_EQ(panel.sizeGrid(), nullptr);
    EXPECT_TRUE(panel.sizeCount()->isHidden());
    EXPECT_FALSE(panel.addSizeButton()->isHidden());

    CustomSizeEditorView* editor = typeIntoNewEditor({QStringLiteral("Banner"), QStringLiteral("1200"),
                                                      QStringLiteral("630"), QString()});
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->addButton()->isEnabled());
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    ASSERT_EQ(model.customSizes().size(), 1);
    EXPECT_EQ(model.customSizes()[0].name, QStringLiteral("Banner"));
    EXPECT_EQ(model.customSizes()[0].width, 1200);
    EXPECT_EQ(model.customSizes()[0].height, 630);
    // The blank scale field is stored as no scale, not as zero.
    EXPECT_EQ(model.customSizes()[0].scale, std::nullopt);
    // Polled, because the editor is not gone at once after adding.
    EXPECT_TRUE(kv::test::eventually([&] { return panel.customSizeEditor() == nullptr; }))
        << "adding closes the editor";
    EXPECT_EQ(panel.sizeCount()->text(), kv::L("resize_output_sizes_count").arg(1));
    EXPECT_FALSE(panel.sizeCount()->isHidden());
    ASSERT_NE(panel.sizeGrid(), nullptr);
    // Dimensions read width and height joined by the multiplication sign.
    EXPECT_EQ(panel.sizeGrid()->cards()[0]->dimensionsText(), QStringLiteral("1200×630"));

    // Cancel after typing adds nothing, and the next editor starts empty.
    editor = typeIntoNewEditor({QStringLiteral("Wide"), QStringLiteral("800"), QString(), QString()});
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(kv::test::eventually([&] { return panel.customSizeEditor() == nullptr; }));
    EXPECT_EQ(model.customSizes().size(), 1);
    QTest::mouseClick(panel.addSizeButton(), Qt::LeftButton);
    ASSERT_NE(panel.customSizeEditor(), nullptr);
    // A fresh editor opens: nothing typed into the cancelled one carries over, and add stays off
    // while the fields are empty.
    EXPECT_TRUE(panel.customSizeEditor()->nameField()->text().isEmpty());
    EXPECT_FALSE(panel.customSizeEditor()->addButton()->isEnabled());
    QTest::keyClicks(panel.customSizeEditor()->nameField(), QStringLiteral("Tall"));
    QTest::keyClicks(panel.customSizeEditor()->heightField(), QStringLiteral("600"));
    QTest::mouseClick(panel.customSizeEditor()->addButton(), Qt::LeftButton);
    ASSERT_EQ(model.customSizes().size(), 2);
    EXPECT_EQ(cardNames(), (QStringList{QStringLiteral("Banner"), QStringLiteral("Tall")}));
    // A missing width shows the localized auto text in its place, here before "×600".
    EXPECT_EQ(panel.sizeGrid()->cards()[1]->dimensionsText(), kv::L("resize_dimension_auto") + QStringLiteral("×600"));

    // Removing the first card removes exactly that size, also from the stored list.
    QToolButton* remove = panel.sizeGrid()->removeButton(0);
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    // Gives queued work a turn before the model and grid are checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(model.customSizes().size(), 1);
    EXPECT_EQ(model.customSizes()[0].name, QStringLiteral("Tall"));
    EXPECT_EQ(cardNames(), QStringList{QStringLiteral("Tall")});
    EXPECT_EQ(panel.sizeCount()->text(), kv::L("resize_output_sizes_count").arg(1));
    // A second model over the same preferences reads back only "Tall", showing the removal was
    // stored, not just shown.
    ImageResizeViewModel reloaded(preferences, std::make_shared<NoResizeService>());
    ASSERT_EQ(reloaded.customSizes().size(), 1);
    EXPECT_EQ(reloaded.customSizes()[0].name, QStringLiteral("Tall"));

    // A size that is no longer listed changes nothing.
    panel.removeSize(customSize(QStringLiteral("Gone"), 10, 10));
    EXPECT_EQ(model.customSizes().size(), 1);
}

// The remove buttons are reached with Tab, ringed while focused, and pressed with Space; the keyboard then
// stays in the grid on the card that took the removed one's place, and goes to the add button once no size
// is left.
TEST_F(ResizeSettingsPanelTest, RemovingSizesFromTheKeyboardKeepsItInTheGrid) {
    // Three sizes are added on the model directly, with the preset already custom so each gets a
    // removable card.
    model.setSelectedPreset(ResizePreset::Custom);
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(model.addCustomSize(customSize(QString::fromLatin1(name), 100, 100)));
    panel.resize(kv::ResizeSettingsPanelView::kWidth, 900);
    panel.show();
    // Keyboard events and focus changes need an active window, so the test waits for activation
    // before pressing keys.
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel, kv::test::patienceMs));
    QToolButton* first = panel.sizeGrid()->removeButton(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->focusPolicy() & Qt::TabFocus);
    // A grab before and after focusing tells whether focus changes the button's pixels.
    const QImage plain = first->grab().toImage();
    first->setFocus(Qt::TabFocusReason);
    EXPECT_NE(first->grab().toImage(), plain) << "the focused button shows it";

    // Space removes A; B's card takes index 0 and its remove button gets the focus.
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_EQ(cardNames(), (QStringList{"B", "C"}));
    EXPECT_EQ(QApplication::focusWidget(), panel.sizeGrid()->removeButton(0));
    // Tab goes from B's remove button to C's, the next one in the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel.sizeGrid()->removeButton(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(cardNames(), QStringList{"B"});
    EXPECT_EQ(QApplication::focusWidget(), panel.sizeGrid()->removeButton(0)) << "the new last card";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(model.customSizes().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), panel.addSizeButton());
}

TEST(SizePreviewGrid, RemoveButtonsNeedCustomModeAndAnAction) {
    const QList<ImageSize> sizes{customSize(QStringLiteral("A"), 10, std::nullopt),
                                 customSize(QStringLiteral("B"), std::nullopt, std::nullopt)};
    QList<QUuid> removed;
    const auto remove = [&removed](const ImageSize& size) { removed.append(size.id); };
    kv::ResizePreviewGrid grid;
    // Remove buttons need both the second argument true and a non-empty action: either one alone
    // gives none.
    grid.setSizes(sizes, false, remove);
    EXPECT_EQ(grid.removeButton(0), nullptr);
    grid.setSizes(sizes, true, {});
    EXPECT_EQ(grid.removeButton(0), nullptr);
    grid.setSizes(sizes, true, remove);
    ASSERT_NE(grid.removeButton(1), nullptr);
    // A missing side shows the auto text, and a size with no sides at all shows a dash.
    EXPECT_EQ(grid.cards()[0]->dimensionsText(), QStringLiteral("10×") + kv::L("resize_dimension_auto"));
    EXPECT_EQ(grid.cards()[1]->dimensionsText(), QStringLiteral("—"));
    EXPECT_EQ(grid.cards()[0]->shownName(), QStringLiteral("A"));
    // The click passes its card's size to the action, so the recorded id is B's.
    grid.removeButton(1)->click();
    EXPECT_EQ(removed, QList<QUuid>{sizes[1].id});
}

TEST(SizePreviewGrid, ALongNameStaysOnOneShortenedLine) {
    kv::ResizePreviewGrid grid;
    const QString name = QStringLiteral("A very long size name that cannot fit");
    grid.setSizes({customSize(name, 1024, 1024)}, false, {});
    const kv::SizePreviewCard* card = grid.cards()[0];
    // shownName is what the card displays; nameText, used by cardNames, keeps the full name.
    EXPECT_TRUE(card->shownName().endsWith(QChar(0x2026))) << card->shownName().toStdString();
    EXPECT_LT(card->shownName().size(), name.size());
    EXPECT_EQ(card->dimensionsText(), QStringLiteral("1024×1024")) << "short enough to show whole";
}

// At the panel's width (320 less its padding) the cards of at least 70 points, 8 apart, stand in three
// columns, and the grid is as tall as its rows: all nine iOS icon sizes show, none scrolled away.
TEST(SizePreviewGrid, ThreeColumnsInThePanelAndEveryCardInSight) {
    // Worked widths: three cards need 3×70 + 2×8 + 16 = 242 and four need 4×70 + 3×8 + 16 = 320,
    // so 280 gives 3 and 320 gives 4; 86 fits exactly one, and 10 fits none yet still gets one,
    // the least the grid uses.
    EXPECT_EQ(kv::ResizePreviewGrid::columnsFor(280, false), 3);
    EXPECT_EQ(kv::ResizePreviewGrid::columnsFor(280, true), 3);
    EXPECT_EQ(kv::ResizePreviewGrid::columnsFor(70 + 16, false), 1);
    EXPECT_EQ(kv::ResizePreviewGrid::columnsFor(10, true), 1);
    EXPECT_EQ(kv::ResizePreviewGrid::columnsFor(4 * 70 + 3 * 8 + 16, false), 4);

    kv::ResizePreviewGrid grid;
    // Started only 100 high, so the height check shows the grid takes its height from its rows.
    grid.resize(280, 100);
    grid.setSizes(kv::presetSizes(ResizePreset::IosAppIcon), false, {});
    grid.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid.columnCount(), 3);
    // Rounds the card count up to whole rows: nine cards give (9 + 2) / 3 = 3 rows.
    const int rows = int((grid.cards().size() + 2) / 3);
    // Row height times rows, ignoring the gaps, so this is a lower bound.
    EXPECT_GE(grid.height(), rows * grid.cards()[0]->height());
    for (const kv::SizePreviewCard* card : grid.cards())
        EXPECT_TRUE(grid.rect().contains(QRect(card->mapTo(&grid, QPoint(0, 0)), card->QWidget::size())))
            << card->nameText().toStdString();
    EXPECT_FALSE(grid.focusPolicy() & Qt::TabFocus) << "the grid is no Tab stop; its remove buttons are";
}

// Expected outcome of one editor entry; width, height and scale matter only when valid is true.
struct EditorCase {
    const char* label;
    CustomSizeEditorView::Entry entry;
    bool valid;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<double> scale;
};

TEST(CustomSizeEditor, ReadsOnlyUsableEntries) {
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    // The cases show what parsing accepts: blanks around a number, a leading plus and an exponent
    // such as "1e1" for 10; a comma decimal, trailing letters, "inf" and a 20-digit value are
    // refused. A bad side is dropped when a valid scale is given, yet a bad scale refuses the
    // entry even with good sides.
    const EditorCase cases[] = {
        {"both sides", {s("Banner"), s("1200"), s("630"), s("")}, true, 1200, 630, std::nullopt},
        {"width alone", {s("Wide"), s("800"), s(""), s("")}, true, 800, std::nullopt, std::nullopt},
        {"height with blanks", {s("Tall"), s(""), s(" 600\t"), s("")}, true, std::nullopt, 600, std::nullopt},
        {"scale alone", {s("Retina"), s(""), s(""), s("2")}, true, std::nullopt, std::nullopt, 2.0},
        {"exponent scale", {s("Ten"), s(""), s(""), s("1e1")}, true, std::nullopt, std::nullopt, 10.0},
        {"plus sign", {s("Plus"), s("+800"), s(""), s("")}, true, 800, std::nullopt, std::nullopt},
        {"bad side rescued by scale", {s("S"), s("0"), s(""), s("1.5")}, true, std::nullopt, std::nullopt, 1.5},
        {"name trimmed", {s("  Hero "), s("64"), s("64"), s("")}, true, 64, 64, std::nullopt},
        {"zero width", {s("Z"), s("0"), s(""), s("")}, false, {}, {}, {}},
        {"negative width", {s("N"), s("-10"), s(""), s("")}, false, {}, {}, {}},
        {"letters in height", {s("L"), s("800"), s("abc"), s("")}, false, {}, {}, {}},
        {"zero scale", {s("Z"), s(""), s(""), s("0")}, false, {}, {}, {}},
        {"negative scale", {s("N"), s(""), s(""), s("-1")}, false, {}, {}, {}},
        {"decimal comma", {s("C"), s(""), s(""), s("1,5")}, false, {}, {}, {}},
        {"trailing junk", {s("J"), s(""), s(""), s("2x")}, false, {}, {}, {}},
        {"nothing", {s("Empty"), s(""), s(""), s("")}, false, {}, {}, {}},
        {"empty name", {s(""), s("64"), s("64"), s("")}, false, {}, {}, {}},
        // Faults the model would refuse: the button must not promise them.
        {"blank name", {s("   "), s("64"), s("64"), s("")}, false, {}, {}, {}},
        {"name with a slash", {s("a/b"), s("64"), s("64"), s("")}, false, {}, {}, {}},
        {"name that climbs", {s(".."), s("64"), s("64"), s("")}, false, {}, {}, {}},
        {"side too large", {s("Huge"), s("100000"), s(""), s("")}, false, {}, {}, {}},
        {"side beyond 64 bits", {s("Huge"), s("99999999999999999999"), s(""), s("")}, false, {}, {}, {}},
        {"infinite scale", {s("Inf"), s(""), s(""), s("inf")}, false, {}, {}, {}},
        {"sides with a negative scale", {s("Odd"), s("64"), s("64"), s("-1")}, false, {}, {}, {}},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<ImageSize> size = CustomSizeEditorView::sizeFor(c.entry);
        // ASSERT ends the whole test at the first case whose validity is wrong, so later cases are
        // not reported.
        ASSERT_EQ(size.has_value(), c.valid);
        if (!size)
            continue;
        // The stored name is the trimmed one, so "  Hero " becomes "Hero".
        EXPECT_EQ(size->name, c.entry.name.trimmed());
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
        EXPECT_EQ(size->scale, c.scale);
        // No accepted case sets a folder.
        EXPECT_EQ(size->folder, std::nullopt);
        // Each accepted case must also pass the model's own check, keeping the editor from
        // enabling add for a size the model would turn down.
        EXPECT_TRUE(ImageResizeViewModel::isUsableCustomSize(*size));
    }
}

TEST(CustomSizeEditor, TheAddButtonFollowsTheFieldsAndAddsOnce) {
    kv::MemoryPreferences preferences;
    ImageResizeViewModel model(preferences, std::make_shared<NoResizeService>());
    CustomSizeEditorView editor(model);
    // An empty editor starts with add off; each keystroke below re-evaluates it.
    EXPECT_FALSE(editor.addButton()->isEnabled());
    QTest::keyClicks(editor.widthField(), QStringLiteral("64"));
    EXPECT_FALSE(editor.addButton()->isEnabled()) << "no name yet";
    QTest::keyClicks(editor.nameField(), QStringLiteral("Icon"));
    EXPECT_TRUE(editor.addButton()->isEnabled());
    // Typing "x" makes the height field "x", which is not a number, so add goes off though name
    // and width are fine.
    QTest::keyClicks(editor.heightField(), QStringLiteral("x"));
    EXPECT_FALSE(editor.addButton()->isEnabled());
    // Clearing leaves height blank, which is allowed, so add is usable again.
    editor.heightField()->clear();
    QTest::mouseClick(editor.addButton(), Qt::LeftButton);
    ASSERT_EQ(model.customSizes().size(), 1);
    EXPECT_EQ(model.customSizes()[0].width, 64);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

// The editor says which field keeps Add Size off, and what that field takes.
TEST(CustomSizeEditor, TheProblemNamesTheFieldAtFault) {
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    // The expected texts take the limits as arguments, so they follow maxOutputSide and
    // maxSizeScale.
    const QString width = kv::L("resize_custom_size_problem_width").arg(kv::maxOutputSide);
    const QString height = kv::L("resize_custom_size_problem_height").arg(kv::maxOutputSide);
    const QString scale = kv::L("resize_custom_size_problem_scale").arg(kv::maxSizeScale);
    const struct {
        const char* label;
        CustomSizeEditorView::Entry entry;
        QString problem;
    } cases[] = {
        {"usable", {s("Banner"), s("1200"), s("630"), s("")}, QString()},
        {"no name", {s(""), s("64"), s(""), s("")}, kv::L("resize_custom_size_problem_name")},
        {"blank name", {s("   "), s("64"), s(""), s("")}, kv::L("resize_custom_size_problem_name")},
        {"name with a slash", {s("a/b"), s("64"), s(""), s("")}, kv::L("resize_custom_size_problem_name_unsafe")},
        {"nothing to size by", {s("Icon"), s(""), s(" "), s("")}, kv::L("resize_custom_size_problem_missing")},
        {"zero width", {s("Icon"), s("0"), s(""), s("")}, width},
        {"width too large", {s("Icon"), s("100000"), s("64"), s("")}, width},
        {"letters in height", {s("Icon"), s("64"), s("abc"), s("")}, height},
        {"zero scale", {s("Icon"), s(""), s(""), s("0")}, scale},
        {"sides with a negative scale", {s("Icon"), s("64"), s("64"), s("-1")}, scale},
    };
    // problem returns an empty string for a usable entry; a missing name and a blank name share
    // one message, a slash gets its own, a height of one space counts as not given, and a bad
    // scale is named even when both sides are good.
    for (const auto& c : cases)
        EXPECT_EQ(CustomSizeEditorView::problem(c.entry), c.problem) << c.label;

    // On screen: the text under the fields and the button's tooltip, gone once the entry is usable; Return in
    // a field then adds the size.
    kv::MemoryPreferences preferences;
    ImageResizeViewModel model(preferences, std::make_shared<NoResizeService>());
    CustomSizeEditorView editor(model);
    // Shown, so isVisible reports whether the problem text is really on screen.
    editor.show();
    QTest::keyClicks(editor.nameField(), QStringLiteral("Icon"));
    QTest::keyClicks(editor.widthField(), QStringLiteral("0"));
    EXPECT_TRUE(editor.problemText()->isVisible());
    EXPECT_EQ(editor.problemText()->text(), width);
    EXPECT_EQ(editor.addButton()->toolTip(), width);
    QTest::keyClick(editor.widthField(), Qt::Key_Return);
    EXPECT_TRUE(model.customSizes().isEmpty()) << "Return adds nothing while the entry is not usable";
    // Typing "4" after the "0" makes the field "04", which reads as 4, so the entry becomes
    // usable.
    QTest::keyClicks(editor.widthField(), QStringLiteral("4"));
    EXPECT_FALSE(editor.problemText()->isVisible());
    EXPECT_TRUE(editor.addButton()->toolTip().isEmpty());
    // Return in a field now adds, the same as pressing the button.
    QTest::keyClick(editor.widthField(), Qt::Key_Return);
    ASSERT_EQ(model.customSizes().size(), 1);
    EXPECT_EQ(model.customSizes()[0].width, 4);
}

} // namespace
