// SPDX-License-Identifier: MIT
#include "platform/Localization.h"
#include "widgets/ElidedLabel.h"
#include "widgets/OutputFolderPickerView.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Click counters that a view's callbacks bump through a pointer, so the test can read how many
// presses reached each callback after the clicks.
struct Pressed {
    int select = 0;
    int clear = 0;
};

// Builds the view's Fields in the order folder, choose callback, clear callback, replace,
// disabled; both lambdas keep the raw Pressed pointer, so that Pressed must outlive the view and
// any press on it.
kv::OutputFolderPickerView::Fields fields(std::optional<QString> folder, std::optional<bool> replace, bool disabled,
                                          Pressed* pressed) {
    return {std::move(folder), [pressed] { ++pressed->select; }, [pressed] { ++pressed->clear; }, replace, disabled};
}

// What the view shows, read off its parts as a user would see them.
struct Shown {
    bool note;
    bool folderRow;
    bool folderName;
    bool defaultText;
    // The only field read from the enabled state rather than from visibility: a disabled choose
    // button still shows.
    bool chooseEnabled;
    bool clearButton;
};

// Uses isVisibleTo rather than isVisible, so the result holds without the view ever being shown on
// screen; a child that cannot be found counts as hidden, but chooseFolderButton is dereferenced
// unchecked and so must exist in every combination.
Shown shown(kv::OutputFolderPickerView& view) {
    auto visible = [&](const char* name) {
        QWidget* w = view.findChild<QWidget*>(QLatin1String(name));
        return w && w->isVisibleTo(&view);
    };
    return {visible("replaceNote"),
            visible("folderRow"),
            visible("folderName"),
            visible("defaultFolderText"),
            view.findChild<QPushButton*>(QStringLiteral("chooseFolderButton"))->isEnabled(),
            visible("clearFolderButton")};
}

// Each case builds a new view from its own fields and compares all six readings, so one table pins
// every combination of folder, replace and disabled.
TEST(OutputFolderPickerView, ShowsTheRightRowForEachCombination) {
    struct Case {
        const char* what;
        std::optional<QString> folder;
        std::optional<bool> replace;
        bool disabled;
        Shown expected;
    };
    const QString folder = QStringLiteral("/home/me/Exports");
    // Read the rows as, for example, the first: replace true with a folder shows only the note and
    // an enabled choose button; disabled never hides the folder name but always drops clear, and
    // clear needs a folder.
    const Case cases[] = {
        {"replace mode hides the folder and both buttons", folder, true, false, {true, false, false, false, true, false}},
        {"replace mode, disabled", folder, true, true, {true, false, false, false, false, false}},
        {"replace false is the folder row", folder, false, false, {false, true, true, false, true, true}},
        {"replace absent is the folder row", folder, std::nullopt, false, {false, true, true, false, true, true}},
        {"disabled keeps the name, dims choose, drops clear", folder, std::nullopt, true,
         {false, true, true, false, false, false}},
        {"no folder shows the default and never clear", std::nullopt, std::nullopt, false,
         {false, true, false, true, true, false}},
        {"no folder, disabled", std::nullopt, false, true, {false, true, false, true, false, false}},
    };
    for (const Case& c : cases) {
        Pressed pressed;
        // A fresh Pressed per case keeps the callbacks of one view from counting into another's.
        kv::OutputFolderPickerView view(fields(c.folder, c.replace, c.disabled, &pressed));
        const Shown s = shown(view);
        // Streaming c.what makes each failure name the case it came from.
        EXPECT_EQ(s.note, c.expected.note) << c.what;
        EXPECT_EQ(s.folderRow, c.expected.folderRow) << c.what;
        EXPECT_EQ(s.folderName, c.expected.folderName) << c.what;
        EXPECT_EQ(s.defaultText, c.expected.defaultText) << c.what;
        EXPECT_EQ(s.chooseEnabled, c.expected.chooseEnabled) << c.what;
        EXPECT_EQ(s.clearButton, c.expected.clearButton) << c.what;
    }
}

TEST(OutputFolderPickerView, ShowsTheFolderNameAndTheHeading) {
    Pressed pressed;
    // The trailing slash is deliberate: the label is still expected to read Exports, the last path
    // component.
    kv::OutputFolderPickerView view(fields(QStringLiteral("/home/me/Exports/"), std::nullopt, false, &pressed));
    EXPECT_EQ(view.findChild<kv::ElidedLabel*>(QStringLiteral("folderName"))->text(), QStringLiteral("Exports"));
    bool heading = false;
    // The heading label is found by its localised text across every QLabel, since the test looks
    // it up by no object name.
    for (QLabel* label : view.findChildren<QLabel*>())
        heading |= label->text() == kv::L("config_output_folder_label");
    EXPECT_TRUE(heading);
    EXPECT_EQ(view.findChild<QToolButton*>(QStringLiteral("clearFolderButton"))->toolTip(),
              kv::L("config_output_folder_clear"));
}

TEST(OutputFolderPickerView, EachPressRunsItsCallbackOnce) {
    Pressed pressed;
    kv::OutputFolderPickerView view(fields(QStringLiteral("/tmp/out"), false, false, &pressed));
    // Shown because the checks below use isVisible, which is false for every child of a window
    // that has never been shown.
    view.show();
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("chooseFolderButton")), Qt::LeftButton);
    EXPECT_EQ(pressed.select, 1);
    EXPECT_EQ(pressed.clear, 0);
    QTest::mouseClick(view.findChild<QToolButton*>(QStringLiteral("clearFolderButton")), Qt::LeftButton);
    EXPECT_EQ(pressed.select, 1);
    EXPECT_EQ(pressed.clear, 1);

    // The view changes only when its caller hands it new fields.
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("folderName"))->isVisible());
    // Reusing the same Pressed: the view switches from the folder name to the default text only on
    // this call, not because of the clear click above.
    view.setFields(fields(std::nullopt, false, false, &pressed));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("folderName"))->isVisible());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("defaultFolderText"))->isVisible());
}

// With disabled set, the click reaches a disabled button, which emits no click, so the choose
// callback must stay uncalled.
TEST(OutputFolderPickerView, ADisabledChooseButtonIgnoresPresses) {
    Pressed pressed;
    kv::OutputFolderPickerView view(fields(QStringLiteral("/tmp/out"), false, true, &pressed));
    view.show();
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("chooseFolderButton")), Qt::LeftButton);
    EXPECT_EQ(pressed.select, 0);
}

// At 120 pixels the name must keep its start and end around an ellipsis character, and at 2000
// pixels displayedText must equal the full text, so the elision depends only on the width.
TEST(ElidedLabel, ALongNameKeepsItsBeginningAndEnd) {
    kv::ElidedLabel label(QStringLiteral("BeginningOfAVeryLongFolderNameThatCannotFitAnywhere_End"));
    label.resize(120, 20);
    const QString drawn = label.displayedText();
    EXPECT_TRUE(drawn.startsWith(QStringLiteral("Beg"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(QStringLiteral("End"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(QChar(0x2026))) << drawn.toStdString();
    label.resize(2000, 20);
    EXPECT_EQ(label.displayedText(), label.text());
}

} // namespace
