// SPDX-License-Identifier: MIT
#include "screens/frame/FileCells.h"
#include "widgets/Appearance.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using kv::NameCellDelegate;

const QChar kEllipsis(0x2026);

// A name that does not fit its cell loses its middle, never its end first. Its number and extension stay whole
// while the start keeps a few characters beside them (three at least); where they would leave the start less, the
// start keeps more and the end gives way, and in a cell too narrow for a few characters either side the start has the larger
// share, or all of it: the end shows the whole extension or nothing. What is shown always fits, on one line, and
// never splits a character.
TEST(NameCell, ALongNameLosesItsMiddleAndKeepsItsEnd) {
    const QFontMetrics metrics(kv::textStyles::body());
    const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    const QString accented = QStringLiteral("Fe\u0301te_\u00e9te\u0301_ann\u00e9e_\U0001F600\U0001F600_04.png");
    const QString longName = QStringLiteral("a_very_long_png_file_name_with_many_words_and_digits_1234567.png");
    struct Case {
        QString name;
        int width;
        QString keeps;           // the end that stays whole; empty: only the rules below
        QString startsWith = {}; // the start that stays; empty: only the rules below
        bool startWins = false;  // the start is shown wider than the end (which may be gone)
    };
    const Case cases[] = {
        {"pic_1.png", width("pic_1.png"), "pic_1.png"},
        {"dummy_800x600_1.png", width("dummy_800x600_1.png"), "dummy_800x600_1.png"},
        // A pixel or two more than the text needs: widths of parts and of their sum round apart.
        {"dummy_800x600_17.png", width("dummy_…17.png") + 2, "17.png", "dummy"},
        {"dummy_800x600_17.png", width("dummy_800x60"), "17.png", "dumm"},
        {"dummy_800x600_1.png", width("dummy_8"), "", "du", true},
        {longName, width("a_very_long_png_…1234567.png"), "_1234567.png", "a_very"},
        {longName, width("a_very_…1234567.png") + 2, "1234567.png", "a_very"},
        {longName, width("a_very_long_png"), "", "a_ver"},
        {longName, width("a_very_…ng") + 2, "", "a_very"},
        {longName, width("a_very_l"), "", "a_v", true},
        // Room for a piece of the number beside the start, not for all of it.
        {longName, width("a_very…7.png") + 2, "", "a_ver"},
        {"screenshot_2024-03-18_at_14.52.07_edited_final_0001.png", width("screen…1.png") + 2, "0001.png", "scr"},
        {"screenshot_2024-03-18_at_14.52.07_edited_final_0001.png", width("screenshot_2024-03-18"), "_0001.png",
         "screen"},
        {"a_rather_long_name_of_a_document.txt", width(QString(kEllipsis)) + 1, ""},
        {"a_rather_long_name_of_a_document.txt", 0, ""},
        {accented, width(accented) / 2, ""},
        {accented, width(accented) / 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + std::to_string(c.width));
        const QString shown = NameCellDelegate::shortened(c.name, metrics, c.width);
        EXPECT_LE(width(shown), std::max(c.width, 0)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
        if (!c.keeps.isEmpty()) {
            EXPECT_TRUE(shown.endsWith(c.keeps)) << shown.toStdString();
        }
        if (!c.startsWith.isEmpty()) {
            EXPECT_TRUE(shown.startsWith(c.startsWith)) << shown.toStdString();
        }
        if (shown == c.name || shown.isEmpty())
            continue;
        const qsizetype mark = shown.indexOf(kEllipsis);
        ASSERT_GE(mark, 0) << shown.toStdString();
        const QString start = shown.left(mark);
        const QString end = shown.mid(mark + 1);
        EXPECT_TRUE(c.name.startsWith(start) && c.name.endsWith(end)) << shown.toStdString();
        EXPECT_LT(start.size() + end.size(), c.name.size());
        // The end is the whole extension and more, or nothing: a piece of the extension would tell nothing.
        if (const qsizetype dot = c.name.lastIndexOf(QLatin1Char('.')); dot > 0 && !end.isEmpty()) {
            EXPECT_GE(end.size(), c.name.size() - dot) << shown.toStdString();
        }
        // The number before the extension is shown whole or not at all: a piece of it would tell another.
        static const QRegularExpression numbered(QStringLiteral("_(\\d+)\\.[a-z]+$"));
        if (const QRegularExpressionMatch match = numbered.match(c.name); match.hasMatch()) {
            const qsizetype digits = end.size() - (c.name.size() - match.capturedEnd(1));
            EXPECT_TRUE(digits <= 0 || digits >= match.capturedLength(1)) << shown.toStdString();
        }
        if (c.startWins) {
            EXPECT_GT(width(start), width(end)) << shown.toStdString();
        }
        // A cut inside a character would leave half a pair or an accent without its letter.
        EXPECT_TRUE(start.isValidUtf16() && end.isValidUtf16()) << shown.toStdString();
        EXPECT_FALSE(!end.isEmpty() && end.front().category() == QChar::Mark_NonSpacing) << shown.toStdString();
    }
    EXPECT_EQ(NameCellDelegate::shortened("dummy_800x600_1.png", metrics, 0), QString());
}

} // namespace
