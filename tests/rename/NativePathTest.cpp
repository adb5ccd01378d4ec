// SPDX-License-Identifier: MIT
#include "rename/NativePath.h"

#include "platform/PathBytes.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace kv;

// Every byte string comes back unchanged from text, and valid UTF-8 reads as the text it spells.
TEST(NativePath, BytesSurviveTheTripThroughText) {
    struct Case {
        QByteArray bytes;
        bool rawBytes;
    };
    const Case cases[] = {
        {"/photos/IMG_0001.JPG", false},
        {"/photos/caf\xc3\xa9.jpg", false},     // UTF-8
        {"/photos/caf\xe9.jpg", true},          // Latin-1
        {"/photos/\xf0\x9f\x93\xb7.heic", false}, // outside the basic plane
        {"/x/\xc0\xaf", true},                  // overlong "/"
        {"/x/\xed\xa0\x80", true},              // an encoded surrogate
        {"/x/\xf4\x90\x80\x80", true},          // past U+10FFFF
        {"/x/\xe2\x82", true},                  // cut short
        {"/x/\xff\xfe\x80", true},
    };
    for (const Case& c : cases) {
        const QString text = pathFromBytes(c.bytes);
        EXPECT_EQ(pathBytes(text), c.bytes) << c.bytes.toHex().toStdString();
        EXPECT_EQ(carriesRawBytes(text), c.rawBytes) << c.bytes.toHex().toStdString();
        if (!c.rawBytes) {
            EXPECT_EQ(text, QString::fromUtf8(c.bytes));
        }
    }
    EXPECT_EQ(shownName(pathFromBytes("caf\xe9")), QString::fromUtf8("caf\ufffd"));
}

TEST(NativePath, UrlsKeepTheirBytes) {
    EXPECT_EQ(pathBytes(pathOfUrl(QUrl(QStringLiteral("file:///tmp/caf%E9.jpg")))), QByteArray("/tmp/caf\xe9.jpg"));
    EXPECT_EQ(pathOfUrl(QUrl::fromLocalFile(QString::fromUtf8("/tmp/100% caf\u00e9 #1.jpg"))),
              QString::fromUtf8("/tmp/100% caf\u00e9 #1.jpg"));
    EXPECT_EQ(pathOfUrl(QUrl(QStringLiteral("https://example.com/a.jpg"))), QString());
}
