// SPDX-License-Identifier: MIT
#include "platform/ByteCountFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

// Uses decimal units, 1 KB being 1000 bytes, and the C locale set on the next line gives a dot
// separator. Example: 999500 bytes would round to 1000 KB, so it is written as 1.0 MB.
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
