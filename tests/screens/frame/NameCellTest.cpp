// SPDX-License-Identifier: MIT
#include "screens/frame/FileCells.h"
#include "widgets/Appearance.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using kv::NameCellDelegate;

const QChar kEllipsis(0x2026);

// A name that does not fit its cell loses its middle, never its end first: the number and the extension stay
// while there is room for them. What is shown always fits, on one line, and never splits a character.
TEST(NameCell, ALongNameLosesItsMiddleAndKeepsItsEnd) {
    const QFontMetrics metrics(kv::textStyles::body());
    const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    const QString accented = QStringLiteral("Fe\u0301te_\u00e9te\u0301_ann\u00e9e_\U0001F600\U0001F600_04.png");
    struct Case {
        QString name;
        int width;
        QString keeps; // the end that stays whole; empty: only the rules below
    };
    const Case cases[] = {
        {"pic_1.png", width("pic_1.png"), "pic_1.png"},
        {"dummy_800x600_1.png", width("dummy_800x600_1.png"), "dummy_800x600_1.png"},
        {"dummy_800x600_1.png", width("dummy_8"), "1.png"},
        {"dummy_800x600_17.png", width("dummy_800x"), "17.png"},
        {"screenshot_2024-03-18_at_14.52.07_edited_final_0001.png", width("screenshot_2024-03-18"), "_0001.png"},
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
        if (shown == c.name || shown.isEmpty())
            continue;
        const qsizetype mark = shown.indexOf(kEllipsis);
        ASSERT_GE(mark, 0) << shown.toStdString();
        const QString start = shown.left(mark);
        const QString end = shown.mid(mark + 1);
        EXPECT_TRUE(c.name.startsWith(start) && c.name.endsWith(end)) << shown.toStdString();
        EXPECT_LT(start.size() + end.size(), c.name.size());
        // A cut inside a character would leave half a pair or an accent without its letter.
        EXPECT_TRUE(start.isValidUtf16() && end.isValidUtf16()) << shown.toStdString();
        EXPECT_FALSE(!end.isEmpty() && end.front().category() == QChar::Mark_NonSpacing) << shown.toStdString();
    }
    EXPECT_EQ(NameCellDelegate::shortened("dummy_800x600_1.png", metrics, 0), QString());
}

} // namespace
