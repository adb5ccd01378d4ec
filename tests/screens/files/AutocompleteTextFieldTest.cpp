// SPDX-License-Identifier: MIT
#include "screens/files/rename/AutocompleteTextField.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using kv::AutocompleteTextField;
using Placeholder = AutocompleteTextField::Placeholder;

namespace {

QList<Placeholder> sample() {
    return {{"{width}", "Image width in pixels"},
            {"{date}", "Today's date"},
            {"{creation_date}", "When the file was made"},
            {"{original_name}", "The name before its extension"}};
}

QStringList tokens(const QList<Placeholder>& list) {
    QStringList result;
    for (const Placeholder& entry : list)
        result.append(entry.placeholder);
    return result;
}

TEST(AutocompleteTextField, InsertReplacesTheUnfinishedPlaceholder) {
    struct Case {
        const char* text;
        const char* chosen;
        const char* expected;
    };
    const Case cases[] = {
        {"IMG_{wi", "{width}", "IMG_{width}"},
        {"a_{x}_b", "{date}", "a_{date}_b"},
        {"a_{dat_b", "{date}", "a_{date}"},
        {"{index}_{or", "{original_name}", "{index}_{original_name}"},
        {"plain", "{date}", "plain{date}"},
        {"", "{date}", "{date}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AutocompleteTextField::insert(c.text, c.chosen), QString(c.expected));
    }
}

TEST(AutocompleteTextField, FilterMatchesPlaceholderOrDescriptionIgnoringCase) {
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"no brace", {}},
        {"x_{", {"{width}", "{date}", "{creation_date}", "{original_name}"}},
        {"x_{DA", {"{date}", "{creation_date}"}},
        {"x_{wid", {"{width}"}},
        {"x_{made", {"{creation_date}"}},
        {"IMG_{width}_", {"{width}"}},
        {"x_{zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tokens(AutocompleteTextField::filter(sample(), c.text)), c.expected);
    }
}

class AutocompleteFieldInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        field = new AutocompleteTextField("type here", sample(), [this](const QString& t) { edits.append(t); }, &window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // Start with the focus elsewhere, as a freshly shown panel has it.
        other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    }
    void focusEditor() {
        field->editor()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->editor()->hasFocus(); }));
    }

    QWidget window;
    AutocompleteTextField* field = nullptr;
    QLineEdit* other = nullptr;
    QStringList edits;
};

TEST_F(AutocompleteFieldInWindow, PlaceholderTextShowsOnlyWhenEmptyAndUnfocused) {
    EXPECT_TRUE(field->placeholderLabel()->isVisible());
    focusEditor();
    EXPECT_FALSE(field->placeholderLabel()->isVisible());
}

TEST_F(AutocompleteFieldInWindow, TypingABraceOpensTheListAndChoosingClosesIt) {
    focusEditor();
    QTest::keyClicks(field->editor(), "IMG_{");
    EXPECT_TRUE(field->isListShown());
    EXPECT_EQ(field->shownSuggestions().size(), 4);
    QTest::keyClicks(field->editor(), "zz");
    EXPECT_FALSE(field->isListShown());
    QTest::keyClick(field->editor(), Qt::Key_Backspace);
    QTest::keyClick(field->editor(), Qt::Key_Backspace);
    QTest::keyClicks(field->editor(), "wi");
    EXPECT_EQ(tokens(field->shownSuggestions()), QStringList{"{width}"});

    field->choose("{width}");
    EXPECT_EQ(field->text(), "IMG_{width}");
    EXPECT_EQ(edits.last(), "IMG_{width}");
    EXPECT_FALSE(field->isListShown());
    QTest::keyClicks(field->editor(), "_");
    EXPECT_TRUE(field->isListShown());
}

TEST_F(AutocompleteFieldInWindow, LosingFocusClosesTheListAfterAMoment) {
    field->setText("a_{");
    EXPECT_FALSE(field->isListShown()); // a text set from outside opens nothing
    focusEditor();
    EXPECT_TRUE(field->isListShown());
    other->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field->isListShown(); }));
    // Coming back reopens it at once.
    focusEditor();
    EXPECT_TRUE(field->isListShown());
}

} // namespace
