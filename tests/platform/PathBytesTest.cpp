// SPDX-License-Identifier: MIT
#include "platform/PathBytes.h"

#include <gtest/gtest.h>

using kv::carriesRawBytes;
using kv::pathBytes;
using kv::pathFromBytes;

namespace {

// One file name as raw bytes; utf8 says whether those bytes are valid UTF-8.
struct NameCase {
    const char* label;
    QByteArray bytes;
    bool utf8;
};

class PathBytesTest : public ::testing::TestWithParam<NameCase> {};

// pathFromBytes then pathBytes must give back the same bytes, whatever they are.
TEST_P(PathBytesTest, EveryNameComesBackByteForByte) {
    const NameCase& c = GetParam();
    const QString path = pathFromBytes(c.bytes);
    EXPECT_EQ(pathBytes(path), c.bytes);
    // carriesRawBytes is true exactly when the name is not valid UTF-8.
    EXPECT_EQ(carriesRawBytes(path), !c.utf8);
    if (c.utf8) {
        // Valid names need no special form, so they compare equal to paths Qt builds itself.
        EXPECT_EQ(path, QString::fromUtf8(c.bytes)); // readable names read as Qt reads them
    }
}

// The invalid cases are an overlong slash, a cut-short sequence, an encoded surrogate, a code
// point above U+10FFFF, lone continuation bytes, and valid characters around an invalid byte.
INSTANTIATE_TEST_SUITE_P(
    Names, PathBytesTest,
    ::testing::Values(NameCase{"ascii", "/tmp/photo.png", true},
                      NameCase{"accents", "/tmp/\xC3\xA9t\xC3\xA9.png", true},
                      NameCase{"fourByte", "/tmp/\xF0\x9F\x93\xB7.png", true},
                      NameCase{"latin1", "/tmp/bad\xFF\xFEname.png", false},
                      NameCase{"overlongSlash", "/tmp/a\xC0\xAF" "b.png", false},
                      NameCase{"cutShort", "/tmp/a\xE2\x82", false},
                      NameCase{"encodedSurrogate", "/tmp/\xED\xA0\x80x.png", false},
                      NameCase{"pastUnicode", "/tmp/\xF4\x90\x80\x80.png", false},
                      NameCase{"loneContinuation", "/tmp/\x80\x80.png", false},
                      NameCase{"mixed", "/tmp/\xC3\xA9\xE9\xC3\xA9.png", false}),
    [](const auto& info) { return std::string(info.param.label); });

// The invalid bytes survive slicing and appending. left() cuts at the last dot, ".webp" is added,
// and \xFF\xFE still come out unchanged.
TEST(PathBytes, RawBytesSurviveTextOperationsOnThePath) {
    const QString path = pathFromBytes("/photos/bad\xFF\xFEname.png");
    const QString output = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".webp");
    EXPECT_EQ(pathBytes(output), QByteArray("/photos/bad\xFF\xFEname.webp"));
}

// A low surrogate that follows a high one is half of a real character. carriesRawBytes stays
// false, and the bytes are the character's own UTF-8.
TEST(PathBytes, AHighSurrogateBeforeALowOneIsARealCharacter) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB7"); // U+1F4F7: a pair ending in U+DCF7
    // Confirms the second UTF-16 unit really is 0xDCF7, so the case tests that value.
    ASSERT_EQ(emoji.at(1).unicode(), 0xDCF7);
    EXPECT_FALSE(carriesRawBytes(emoji));
    EXPECT_EQ(pathBytes(emoji), QByteArray("\xF0\x9F\x93\xB7"));
}

} // namespace
