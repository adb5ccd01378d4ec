// SPDX-License-Identifier: MIT
#include "widgets/NumericStepperField.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Field = kv::NumericStepperField;

// The cases expect an optional single sign and ASCII digits only, no spaces or separators, and
// nothing outside the signed 64-bit range rather than a wrapped or clamped value.
TEST(NumericStepperField, ParsesOnlyPlainWholeNumbers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // "-0" gives plain 0; both int64 extremes parse exactly, while one past the maximum fails.
    const Case cases[] = {
        {"007", 7},
        {"+5", 5},
        {"-3", -3},
        {"0", 0},
        {"-0", 0},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt}, // one past the maximum
        {"99999999999999999999999", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1,000", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"5-", std::nullopt},
        {"abc", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // an Arabic-Indic digit is no ASCII digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(Field::parseWholeNumber(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

// Hands the field a getter and setter over text; writes counts setter calls so a test can tell a
// write from none. The lambdas capture this, so a holder must stay in place while its field uses
// the binding.
struct TextHolder {
    QString text;
    int writes = 0;
    Field::TextBinding binding() {
        return {[this] { return text; }, [this](const QString& t) {
                    text = t;
                    ++writes;
                }};
    }
};

// The same as TextHolder over a 64-bit number.
struct NumberHolder {
    std::int64_t value = 0;
    int writes = 0;
    Field::NumberBinding binding() {
        return {[this] { return value; }, [this](std::int64_t v) {
                    value = v;
                    ++writes;
                }};
    }
};

// Select all and Backspace empty the field first, so the typed text replaces what was shown;
// Return ends the entry.
void type(Field& field, const QString& text) {
    field.textField()->setFocus();
    field.textField()->selectAll();
    QTest::keyClick(field.textField(), Qt::Key_Backspace);
    QTest::keyClicks(field.textField(), text);
    QTest::keyClick(field.textField(), Qt::Key_Return);
}

// Sets the default locale for a test and puts the earlier one back.
class LocaleScope {
public:
    // m_before is initialised before this body runs, so it captures the default locale in force
    // before the change.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

TEST(NumericStepperField, TextModeStepsFromTheTextReadAsANumber) {
    // US English makes "1,000" read as one thousand in the cases below.
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* text;
        std::int64_t startsFrom;
        const char* afterIncrement;
    };
    // Text mode reads more freely than parseWholeNumber: " 5" and "1,000" count as numbers; text
    // that is no number, or too large, starts from the lower bound 1. A step from outside the
    // range lands on the nearest bound: -3 + 1 gives 1, 2000000 + 1 gives 1000000.
    const Case cases[] = {
        {"007", 7, "8"},     {"+5", 5, "6"},           {"-3", -3, "1"}, {"letters", 1, "2"},
        {" 5", 5, "6"},      {"1,000", 1000, "1001"}, {"", 1, "2"},    {"99999999999999999999", 1, "2"},
        {"2000000", 2000000, "1000000"}, // a step from beyond the range lands on its bound
    };
    for (const Case& c : cases) {
        TextHolder holder{QString::fromLatin1(c.text)};
        Field field(QString(), holder.binding(), {1, 1000000}, Field::TextFieldWidth::flexible(), 10);
        EXPECT_EQ(field.currentValue(), c.startsFrom) << c.text;
        EXPECT_EQ(holder.text, QString::fromLatin1(c.text)) << "showing the field writes nothing";
        field.stepBy(1);
        EXPECT_EQ(holder.text, QString::fromLatin1(c.afterIncrement)) << c.text;
    }
}

TEST(NumericStepperField, SteppingStopsAtTheBounds) {
    NumberHolder holder{9999};
    // Starting at the maximum 9999 disables the up arrow at once.
    Field field(QStringLiteral("Rows"), holder.binding(), {1, 9999}, Field::TextFieldWidth::fixed(80));
    EXPECT_FALSE(field.stepper()->isUpEnabled());
    field.stepBy(1);
    EXPECT_EQ(holder.value, 9999);
    // A step blocked by the bound writes nothing at all, not even the unchanged value.
    EXPECT_EQ(holder.writes, 0);
    field.stepBy(-1);
    EXPECT_EQ(holder.value, 9998);
    EXPECT_TRUE(field.stepper()->isUpEnabled());

    holder.value = 1;
    // The holder changed without the field knowing; refresh makes it read the binding again and
    // update the arrows.
    field.refresh();
    EXPECT_FALSE(field.stepper()->isDownEnabled());
    field.stepBy(-1);
    EXPECT_EQ(holder.value, 1);
    field.stepBy(1);
    EXPECT_EQ(holder.value, 2);
    // The text follows a step at once.
    EXPECT_EQ(field.textField()->text(), QStringLiteral("2"));
}

// What is typed stays in the field as typed and reaches the caller as the number it is, in or out of the
// range; a text that is no number reaches a number caller as a value below the range.
TEST(NumericStepperField, TypedNumbersAreKeptAsTyped) {
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* typed;
        std::int64_t stored;
    };
    const Case cases[] = {
        {"0", 0}, {"12000", 12000}, {"-5", -5}, {"250", 250}, {"1,000", 1000}, {"", 0}, {"abc", 0},
    };
    // Out-of-range input (0, -5, 12000) is stored as typed; empty or non-numeric text stores
    // notANumberValue, 0 here, below the lower bound 1.
    for (const Case& c : cases) {
        NumberHolder holder{42};
        Field field(QString(), holder.binding(), {1, 9999}, Field::TextFieldWidth::fixed(80));
        field.show();
        type(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(holder.value, c.stored) << '"' << c.typed << '"';
        field.refresh(); // as the caller does after every change
        // Neither refresh nor losing focus rewrites the typed text, so "1,000" is not turned into
        // "1000".
        EXPECT_EQ(field.textField()->text(), QString::fromLatin1(c.typed));
        field.textField()->clearFocus();
        EXPECT_EQ(field.textField()->text(), QString::fromLatin1(c.typed));
    }
    // With lower bound 1, the value for no number is 0.
    EXPECT_EQ(Field(QString(), NumberHolder{}.binding(), {1, 9999}, Field::TextFieldWidth::flexible())
                  .notANumberValue(),
              0);
}

TEST(NumericStepperField, TextModeKeepsTypedText) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"500", "500"}, {"007", "007"}, {"abc", "abc"}, {"2000000", "2000000"}, {"-3", "-3"}, {"", ""},
    };
    // Text mode stores exactly what was typed, outside the range or with leading zeros included.
    for (const Case& c : cases) {
        TextHolder holder{QStringLiteral("10")};
        Field field(QString(), holder.binding(), {1, 1000000}, Field::TextFieldWidth::flexible(), 10);
        field.show();
        type(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(holder.text, QString::fromLatin1(c.stored)) << '"' << c.typed << '"';
        EXPECT_EQ(field.textField()->text(), QString::fromLatin1(c.typed));
    }
}

TEST(NumericStepperField, AProblemIsSaidUnderTheField) {
    NumberHolder holder{0};
    Field field(QStringLiteral("Files"), holder.binding(), {1, 9999}, Field::TextFieldWidth::flexible());
    field.show();
    EXPECT_TRUE(field.problemLabel()->isHidden());
    field.setProblem(QStringLiteral("Enter a number of files from 1 to 9,999."));
    EXPECT_FALSE(field.problemLabel()->isHidden());
    EXPECT_EQ(field.problemLabel()->text(), QStringLiteral("Enter a number of files from 1 to 9,999."));
    // A larger y places the label below the text field.
    EXPECT_GT(field.problemLabel()->y(), field.textField()->y());
    // An empty problem hides the label again.
    field.setProblem(QString());
    EXPECT_TRUE(field.problemLabel()->isHidden());
}

TEST(NumericStepperField, AStepAfterTypingStartsFromTheTypedValue) {
    NumberHolder holder{5};
    Field field(QString(), holder.binding(), {1, 100}, Field::TextFieldWidth::fixed(80));
    field.show();
    field.textField()->setFocus();
    field.textField()->selectAll();
    // selectAll makes the typed 50 replace the 5, so Up steps from 50 to 51 rather than from the
    // stored 5 to 6.
    QTest::keyClicks(field.textField(), QStringLiteral("50"));
    QTest::keyClick(field.textField(), Qt::Key_Up); // the arrow key steps like the stepper
    EXPECT_EQ(holder.value, 51);
}

TEST(NumericStepperField, ShowsTheLabelVerbatimOrNone) {
    NumberHolder holder{3};
    Field labelled(QStringLiteral("config_rows_label"), holder.binding(), {1, 10}, Field::TextFieldWidth::fixed(80));
    // The label is found by its object name fieldLabel, and its text must be the passed string
    // unchanged.
    const QLabel* label = labelled.findChild<QLabel*>(QStringLiteral("fieldLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("config_rows_label"));

    Field bare(QString(), holder.binding(), {1, 10}, Field::TextFieldWidth::fixed(80));
    // An empty label string creates no label widget at all.
    EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("fieldLabel")), nullptr);
}

TEST(NumericStepperField, AFixedWidthStaysFixedAndFlexibleStretches) {
    NumberHolder holder{123456789};
    QWidget host;
    auto* fixed = new Field(QString(), holder.binding(), {1, 999999999}, Field::TextFieldWidth::fixed(80), &host);
    fixed->resize(400, 60);
    host.show();
    // Even with 400 pixels of room the fixed width holds at 80.
    EXPECT_EQ(fixed->textField()->width(), 80);

    TextHolder text{QStringLiteral("1")};
    Field flexible(QString(), text.binding(), {1, 10}, Field::TextFieldWidth::flexible(), 1);
    flexible.resize(400, 60);
    flexible.show();
    // In a 400-pixel-wide field the flexible text box takes most of the width.
    EXPECT_GT(flexible.textField()->width(), 300);
}

TEST(NumericStepperField, ClickingTheStepperHalvesStepsUpAndDown) {
    NumberHolder holder{5};
    Field field(QString(), holder.binding(), {1, 10}, Field::TextFieldWidth::fixed(80));
    field.show();
    kv::StepperControl* stepper = field.stepper();
    // Two pixels from the top hits the up half and two from the bottom the down half: 5 goes up to
    // 6, then down twice to 4.
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, 2));
    EXPECT_EQ(holder.value, 6);
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, stepper->height() - 2));
    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(stepper->width() / 2, stepper->height() - 2));
    EXPECT_EQ(holder.value, 4);
}

} // namespace

// What is typed reaches the caller with every keystroke: a click elsewhere right after typing (a run button
// that takes no focus) already sees the number, and the caller telling the field of its change does not undo
// the keystrokes in progress.
TEST(NumericStepperField, TypedNumbersReachTheCallerWhileTyping) {
    NumberHolder holder{5};
    Field field(QString(), holder.binding(), {1, 9999}, Field::TextFieldWidth::fixed(80));
    field.show();
    field.textField()->setFocus();
    field.textField()->selectAll();
    QStringList seen;
    // The text starts selected, so the first key replaces the 5; after each key the holder already
    // has the number: 1, 10, 100.
    for (const char* key : {"1", "0", "0"}) {
        QTest::keyClicks(field.textField(), QString::fromLatin1(key));
        field.refresh(); // as a caller does on every change of its value
        seen << QString::number(holder.value);
    }
    EXPECT_EQ(seen, (QStringList{"1", "10", "100"}));
    EXPECT_EQ(field.textField()->text(), QStringLiteral("100"));

    // Outside the range: the caller gets the number as typed, and the field keeps showing it.
    field.textField()->selectAll();
    QTest::keyClicks(field.textField(), QStringLiteral("12000"));
    EXPECT_EQ(holder.value, 12000);
    field.refresh();
    // Return does not pull the out-of-range 12000 back into 1-9999.
    QTest::keyClick(field.textField(), Qt::Key_Return);
    EXPECT_EQ(field.textField()->text(), QStringLiteral("12000"));

    // A change made elsewhere while the field has the focus is shown.
    holder.value = 77;
    // Here refresh replaces the text even though the field has the focus, unlike a refresh right
    // after the field's own write.
    field.refresh();
    EXPECT_EQ(field.textField()->text(), QStringLiteral("77"));
}
