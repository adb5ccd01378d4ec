// SPDX-License-Identifier: MIT
#include "Mimicore/TextBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace mimicore::test {
namespace {

// Stored texts of every length around the block sizes, appended one after another in both ways a stored text
// is appended (whole block, or as it is when too long for one), read back as the plain concatenation.
TEST(TextBufferTest, StoredTextsOfEveryLengthAppendAsThemselves) {
    TextBuffer buffer;
    std::string expected;
    for (const std::size_t length : {0, 1, 2, 15, 16, 17, 31, 32, 33, 64, 65, 300, 3, 32, 0, 7}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char>('a' + (i + length) % 26));
        TextBuffer::Block block;
        const bool fits = TextBuffer::fillBlock(text, block);
        EXPECT_EQ(fits, length <= TextBuffer::blockSize) << length;
        buffer.appendStored(text, fits ? &block : nullptr);
        expected += text;
        ASSERT_EQ(buffer.view(), expected) << "after a text of " << length;
    }
}

TEST(TextBufferTest, PiecesOfBlocksAppendOnlyTheirLengths) {
    TextBuffer::Block a, b;
    TextBuffer::fillBlock("Books", a);
    TextBuffer::fillBlock(" & ", b);
    TextBuffer buffer;
    buffer.append("x");
    const std::array<TextBuffer::Piece, 4> pieces{{{a.data(), 5}, {b.data(), 3}, {a.data(), 0}, {a.data(), 2}}};
    buffer.appendPieces<16>(pieces);
    EXPECT_EQ(buffer.view(), "xBooks & Bo");
    buffer.appendPieces<TextBuffer::blockSize>(std::array<TextBuffer::Piece, 1>{{{b.data(), 3}}});
    EXPECT_EQ(buffer.view(), "xBooks & Bo & ");
}

// Growing keeps what was written; extend, truncate and replaceFrom change only the end.
TEST(TextBufferTest, GrowsAndEditsItsEnd) {
    TextBuffer buffer;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        buffer += piece;
        expected += piece;
    }
    ASSERT_EQ(buffer.view(), expected);
    char* at = buffer.extend(3);
    at[0] = 'a', at[1] = 'b', at[2] = 'c';
    EXPECT_EQ(buffer.view().substr(expected.size()), "abc");
    buffer.truncate(4);
    EXPECT_EQ(buffer.view(), "0,1,");
    buffer.truncate(10);
    EXPECT_EQ(buffer.view(), "0,1,");
    buffer.replaceFrom(2, "ÄÖ");
    EXPECT_EQ(buffer.view(), "0,ÄÖ");
    const TextBuffer copy = buffer;
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(copy.str(), "0,ÄÖ");
}

} // namespace
} // namespace mimicore::test
