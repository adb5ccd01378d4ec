// SPDX-License-Identifier: MIT
#include "platform/ByteCountFormat.h"

#include <QLocale>

#include <algorithm>

#include <gtest/gtest.h>

TEST(FormatByteCount, FileCountStyle) {
    QLocale::setDefault(QLocale::c());
    struct Case {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "Zero KB"},       {1, "1 byte"},          {999, "999 bytes"},       {1000, "1 KB"},
        {1499, "1 KB"},       {1500, "2 KB"},         {999499, "999 KB"},       {999500, "1.0 MB"},
        {1234567, "1.2 MB"},  {999949999, "999.9 MB"}, {1000000000, "1.00 GB"}, {2345678901LL, "2.35 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::formatByteCount(c.bytes).toStdString(), c.text) << c.bytes;
}

// A column sized to the widest texts fits every count up to hundreds of terabytes: in a monospaced font no text
// is longer than the longest of them, the edges of each unit included.
TEST(FormatByteCount, NoCountIsLongerThanTheWidest) {
    qsizetype longest = 0;
    for (const QString& text : kv::widestByteCounts())
        longest = std::max(longest, text.size());
    std::int64_t step = 1;
    for (std::int64_t bytes = 0; bytes < 999'995'000'000'000; bytes += step) {
        ASSERT_LE(kv::formatByteCount(bytes).size(), longest) << bytes;
        // Every count below a thousand, then the last of each unit and a spread of counts between.
        if (bytes >= 1000 && step < bytes / 97)
            step = bytes / 97;
    }
    for (std::int64_t edge = 1000; edge <= 1'000'000'000'000; edge *= 1000) {
        for (const std::int64_t bytes : {edge - edge / 2000 - 1, edge - edge / 2000, edge - 1})
            EXPECT_LE(kv::formatByteCount(bytes).size(), longest) << bytes;
    }
}
