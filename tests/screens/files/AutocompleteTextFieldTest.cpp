// SPDX-License-Identifier: MIT
#include "screens/files/rename/AutocompleteTextField.h"
#include "support/Patience.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using kv::AutocompleteTextField;
using Placeholder = AutocompleteTextField::Placeholder;

namespace {

// Four placeholders. "{date}" and "{creation_date}" both contain "date", and only the description
// of "{creation_date}" contains "made"; the filter cases rely on both facts.
QList<Placeholder> sample() {
    return {{"{width}", "Image width in pixels"},
            {"{date}", "Today's date"},
            {"{creation_date}", "When the file was made"},
            {"{original_name}", "The name before its extension"}};
}

// The tokens in list order, so results compare as plain strings.
QStringList tokens(const QList<Placeholder>& list) {
    QStringList result;
    for (const Placeholder& entry : list)
        result.append(entry.placeholder);
    return result;
}

// insert replaces text from the last '{' through the next '}' if there is one, otherwise to the
// end. "a_{x}_b" becomes "a_{date}_b", and "a_{dat_b" loses "dat_b" to become "a_{date}". With no
// '{', the token is appended.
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

// With no '{' the result is empty. Otherwise the text after the last brace is matched, ignoring
// case, against each token and its description: "x_{DA" finds both date tokens, and "x_{made"
// matches only through a description. The "IMG_{width}_" case shows that a closed placeholder
// still filters by its name.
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

// The field and a plain line edit share a shown window so focus can move between them, and edits
// records each text the field passes to its callback.
class AutocompleteFieldInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        field = new AutocompleteTextField("type here", sample(), [this](const QString& t) { edits.append(t); }, &window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        // The focus and visibility checks need the window on screen, and patienceMs bounds the
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kv::test::patienceMs));
        window.activateWindow();
        // Start with the focus elsewhere, as a freshly shown panel has it.
        other->setFocus();
        // Focus changes arrive through the event loop, so the check is polled.
        ASSERT_TRUE(kv::test::eventually([&] { return other->hasFocus(); }));
    }
    void focusEditor() {
        field->editor()->setFocus();
        ASSERT_TRUE(kv::test::eventually([&] { return field->editor()->hasFocus(); }));
    }

    QWidget window;
    AutocompleteTextField* field = nullptr;
    QLineEdit* other = nullptr;
    QStringList edits;
};

TEST_F(AutocompleteFieldInWindow, PlaceholderTextShowsOnlyWhenEmptyAndUnfocused) {
    // Empty and unfocused, the field shows its label. Focus hides it although the text is still
    // empty.
    EXPECT_TRUE(field->placeholderLabel()->isVisible());
    focusEditor();
    EXPECT_FALSE(field->placeholderLabel()->isVisible());
}

// A '{' opens the list with all four entries. "zz" matches nothing and closes it. Deleting that
// and typing "wi" reopens it narrowed to {width}. Choosing replaces the text, reports it, and
// closes the list, and typing after the closed placeholder opens the list again.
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

// setText does not open the list, but gaining focus with an open brace does. Losing focus closes
// the list only after a delay, hence the polling.
TEST_F(AutocompleteFieldInWindow, LosingFocusClosesTheListAfterAMoment) {
    field->setText("a_{");
    EXPECT_FALSE(field->isListShown()); // a text set from outside opens nothing
    focusEditor();
    EXPECT_TRUE(field->isListShown());
    other->setFocus();
    EXPECT_TRUE(kv::test::eventually([&] { return !field->isListShown(); }));
    // Coming back reopens it at once.
    focusEditor();
    EXPECT_TRUE(field->isListShown());
}

// The list is as tall as whole rows, up to its limit, whatever its width and whether its own scroll bar shows:
// nothing it holds depends on the bar. A long explanation is cut to two lines, never made taller.
TEST_F(AutocompleteFieldInWindow, TheListIsAsTallAsItsRowsWhateverItsWidth) {
    // Six rows, one of them with a description long enough to wrap at narrow widths.
    QList<Placeholder> many = sample();
    many.append(Placeholder{"{index}", "Running number with the chosen start and padding, counting every file in the "
                                       "list from the first to the last, whatever its kind"});
    many.append(Placeholder{"{ext}", "Extension"});
    field->setSuggestions(many);
    focusEditor();
    QScrollArea* list = field->suggestionList();
    QList<int> heights;
    for (int width : {520, 260, 160}) {
        SCOPED_TRACE(width);
        window.resize(width, 500);
        // '{' is typed at the start of each round and deleted at its end, so every width starts
        // from the same text.
        QTest::keyClicks(field->editor(), "{");
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->isListShown());
        heights.append(list->height());
        EXPECT_LE(list->height(), 200);
        const QWidget* first = list->widget()->findChild<QWidget*>("suggestion:{width}");
        ASSERT_NE(first, nullptr);
        // Whole rows, one pixel of divider between two.
        const int rows = (list->viewport()->height() + 1) / (first->height() + 1);
        EXPECT_EQ(list->viewport()->height(), rows * first->height() + rows - 1);
        EXPECT_TRUE(list->verticalScrollBar()->isVisible()); // six rows do not fit
        for (QWidget* row : list->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (row->objectName().startsWith("suggestion:")) {
                EXPECT_EQ(row->height(), first->height()) << row->objectName().toStdString();
            }
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
    }
    // The list height must be the same at 520, 260 and 160 pixels wide.
    EXPECT_EQ(heights, QList<int>(3, heights.first()));
}

// Scrolled down and closed, the list opens again at its first match.
TEST_F(AutocompleteFieldInWindow, TheListOpensAtItsFirstMatch) {
    // Seven entries, more than the list shows at once.
    QList<Placeholder> many = sample();
    many += QList<Placeholder>{{"{index}", "Running number"}, {"{ext}", "Extension"}, {"{height}", "Image height"}};
    field->setSuggestions(many);
    focusEditor();
    QScrollBar* bar = field->suggestionList()->verticalScrollBar();
    // Each round types, checks that the bar is at the top, scrolls to the bottom, closes the list
    // with Escape and clears the text. The next opening must start at the top again, both for the
    // full list and for the list filtered on "{d".
    for (const char* typed : {"{", "{", "{d"}) {
        SCOPED_TRACE(typed);
        QTest::keyClicks(field->editor(), typed);
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->isListShown());
        EXPECT_EQ(bar->value(), 0);
        bar->setValue(bar->maximum());
        QTest::keyClick(field->editor(), Qt::Key_Escape);
        field->editor()->selectAll();
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
    }
}

} // namespace
