// SPDX-License-Identifier: MIT
#include "screens/frame/FileCells.h"
#include "widgets/Appearance.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

using kv::NameCellDelegate;

// A name keeps every character it can in a narrow column: two lines before any is lost, broken where it
// reads well, and the end (number and extension) whole when something must go.
TEST(NameCell, LongNamesWrapOntoASecondLineBeforeTheyLoseCharacters) {
    const QFontMetrics metrics(kv::textStyles::body());
    const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    struct Case {
        QString name;
        int width;
        QStringList lines; // empty: only the rules below are checked
    };
    const Case cases[] = {
        {"dummy_800x600_1.png", width("dummy_800x600_1.png"), {"dummy_800x600_1.png"}},
        {"dummy_800x600_01.png", width("dummy_800x600_"), {"dummy_800x600_", "01.png"}},
        {"dummy_10KB_0001.txt", width("dummy_10KB_000"), {"dummy_10KB_", "0001.txt"}},
        {"dummy_800x600_01.png", width("dummy_800x60"), {}},
        {"dummy_1000000rows_0001.json", width("dummy_1"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " in " + std::to_string(c.width));
        const QStringList lines = NameCellDelegate::nameLines(c.name, metrics, c.width);
        ASSERT_GE(lines.size(), 1);
        ASSERT_LE(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_LE(width(line), c.width) << line.toStdString();
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(lines, c.lines);
        }
        if (width(c.name) <= 2 * c.width - width("__")) {
            EXPECT_EQ(lines.join(QString()), c.name); // nothing lost while two lines hold it
        } else {
            EXPECT_TRUE(c.name.endsWith(lines.last())); // the end stays whole
            EXPECT_TRUE(lines.first().contains(QChar(0x2026)));
        }
    }
}

} // namespace
