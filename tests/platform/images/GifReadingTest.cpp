// SPDX-License-Identifier: MIT
// A GIF's first image is drawn as a viewer shows it: every image block up to the first delay, on a transparent
// screen, with transparency and disposal; codes no encoder writes fail the file as damaged.
#include "ImageFixtures.h"
#include "platform/Localization.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "support/RareImages.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kv;

namespace {

const QRgb red = test::gifBlockColours[0];
const QRgb green = test::gifBlockColours[1];
const QRgb blue = test::gifBlockColours[2];
const QRgb white = test::gifBlockColours[3];

using test::GifBlock;
using test::gifCodes;
using test::gifOfBlocks;

test::ImageRead readGif(const QByteArray &bytes) {
    test::ImageRead read = test::readImage(bytes);
    if (read.source) {
        EXPECT_EQ(read.source->typeIdentifier(), types::gif);
    }
    return read;
}

// The picture as straight colours, transparent pixels as 0, for comparing whole pictures.
QImage shown(const QImage &image) {
    QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(straight.scanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            line[x] = qAlpha(line[x]) == 0 ? 0 : line[x];
    }
    return straight;
}

// A picture of `size`, transparent, with rectangles filled in turn.
QImage expected(QSize size, const std::vector<std::pair<QRect, QRgb>> &fills) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(0);
    for (const auto &[area, colour] : fills)
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                image.setPixel(x, y, colour);
    return image;
}

TEST(GifReading, TheFirstImageIsEveryBlockUpToTheFirstDelay) {
    const QSize screen(32, 32);
    const QRect all(0, 0, 32, 32);
    const QRect topLeft(0, 0, 16, 16), topRight(16, 0, 16, 16), bottomLeft(0, 16, 16, 16), bottomRight(16, 16, 16, 16);
    const QRect middle(8, 8, 16, 16);
    std::vector<uchar> halves; // the middle block: its left half transparent (index 3), its right half green
    for (int i = 0; i < 16 * 16; ++i)
        halves.push_back(i % 16 < 8 ? 3 : 1);
    std::vector<uchar> interlaced; // a 2 x 8 block whose rows are the colours 0 to 3 twice, top to bottom
    std::vector<std::pair<QRect, QRgb>> stripes;
    for (const int row : {0, 4, 2, 6, 1, 3, 5, 7}) { // the order interlaced data gives the rows in
        interlaced.insert(interlaced.end(), 2, uchar(row % 4));
        stripes.emplace_back(QRect(0, row, 2, 1), test::gifBlockColours[size_t(row % 4)]);
    }
    const struct {
        const char *name;
        QSize screen;
        std::vector<GifBlock> blocks;
        QImage picture;
    } cases[] = {
        {"four blocks without delays make one picture",
         screen,
         {{topLeft, {0}}, {topRight, {1}}, {bottomLeft, {2}}, {bottomRight, {3}, 10}},
         expected(screen, {{topLeft, red}, {topRight, green}, {bottomLeft, blue}, {bottomRight, white}})},
        {"pixels outside every block are transparent", screen, {{middle, {0}}}, expected(screen, {{middle, red}})},
        {"a first block shown for a while stays alone",
         screen,
         {{topLeft, {0}, 10}, {topRight, {1}}},
         expected(screen, {{topLeft, red}})},
        {"a transparent index shows what is beneath",
         screen,
         {{all, {2}}, {middle, halves, 0, 0, 3}},
         expected(screen, {{all, blue}, {QRect(16, 8, 8, 16), green}})},
        {"a block cleared after it leaves transparency",
         screen,
         {{all, {0}, 0, 2}, {topLeft, {1}}},
         expected(screen, {{topLeft, green}})},
        {"a block restoring what was before it leaves the screen so",
         screen,
         {{all, {2}}, {all, {0}, 0, 3}, {topLeft, {1}}},
         expected(screen, {{all, blue}, {topLeft, green}})},
        {"a block reaching past the screen is cut at its edge",
         screen,
         {{QRect(24, 24, 16, 16), {3}}},
         expected(screen, {{QRect(24, 24, 8, 8), white}})},
        {"interlaced rows land in their places",
         QSize(2, 8),
         {{QRect(0, 0, 2, 8), interlaced, 0, 0, -1, true}},
         expected(QSize(2, 8), stripes)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readGif(gifOfBlocks(c.screen, c.blocks));
        ASSERT_TRUE(read.image) << read.whyNot.toStdString();
        EXPECT_EQ(shown(*read.image), c.picture);
    }
}

TEST(GifReading, EveryTransparentPixelMakesAnAlphaPictureAndNoneAnOpaqueOne) {
    const test::ImageRead placed = readGif(gifOfBlocks(QSize(32, 32), {{QRect(8, 8, 16, 16), {0}}}));
    ASSERT_TRUE(placed.image);
    EXPECT_TRUE(placed.image->hasAlphaChannel());
    EXPECT_TRUE(placed.source->properties().hasAlpha);
    const test::ImageRead covered = readGif(gifOfBlocks(QSize(4, 4), {{QRect(0, 0, 4, 4), {1}}}));
    ASSERT_TRUE(covered.image);
    EXPECT_FALSE(covered.image->hasAlphaChannel());
    EXPECT_FALSE(covered.source->properties().hasAlpha);
}

TEST(GifReading, FramesAreTheImagesShownOneAfterAnother) {
    const QRect all(0, 0, 4, 4);
    const struct {
        const char *name;
        std::vector<GifBlock> blocks;
        int frames;
    } cases[] = {
        {"blocks without delays are one picture", {{all, {0}}, {all, {1}}, {all, {2}}}, 1},
        {"each delay ends a frame", {{all, {0}, 10}, {all, {1}, 10}, {all, {2}, 10}}, 3},
        {"blocks after the last delay are a frame of their own", {{all, {0}}, {all, {1}, 10}, {all, {2}}}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readGif(gifOfBlocks(all.size(), c.blocks));
        ASSERT_TRUE(read.source) << read.whyNot.toStdString();
        EXPECT_EQ(read.source->properties().frameCount, c.frames);
    }
}

TEST(GifReading, DamagedAndCutCodesFailWithTheirReasons) {
    const QRect all(0, 0, 2, 2);
    const QByteArray secondBlockCut = [&] {
        const QByteArray whole = gifOfBlocks(all.size(), {{all, {0}}, {all, {1}}}, false);
        return whole.left(whole.size() - 3);
    }();
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        // After a clear code and one pixel the table's next code is 6: a 7 points past it.
        {"a code past the table", gifOfBlocks(all.size(), {{all, {}, 0, 0, -1, false, gifCodes({4, 0, 7, 1, 5})}}),
         ImageSource::damagedDataReason()},
        {"a first code that is no colour", gifOfBlocks(all.size(), {{all, {}, 0, 0, -1, false, gifCodes({4, 6, 5})}}),
         ImageSource::damagedDataReason()},
        {"a minimum code size no encoder writes",
         gifOfBlocks(all.size(), {{all, {}, 0, 0, -1, false, QByteArray("\x0C\x01\x00\x00", 4)}}),
         ImageSource::damagedDataReason()},
        {"a later block of the first image cut short", secondBlockCut, ImageSource::dataEndsEarlyReason()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readGif(c.bytes);
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.whyNot, c.reason);
    }
}

TEST(GifReading, CodesEndingEarlyByTheirOwnMarkLeaveTheRestAsItWas) {
    // Two pixels of four, then the end code: the rest of the block shows what was beneath it.
    const QRect all(0, 0, 2, 2);
    const test::ImageRead read =
        readGif(gifOfBlocks(all.size(), {{all, {2}}, {all, {}, 0, 0, -1, false, gifCodes({4, 0, 4, 1, 5})}}));
    ASSERT_TRUE(read.image) << read.whyNot.toStdString();
    EXPECT_EQ(shown(*read.image),
              expected(all.size(), {{all, blue}, {QRect(0, 0, 1, 1), red}, {QRect(1, 0, 1, 1), green}}));
}

} // namespace
