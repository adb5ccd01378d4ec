// SPDX-License-Identifier: MIT
// A GIF's first image is drawn as a viewer shows it, on a transparent screen: an animation's first block alone, or
// a picture's blocks up to the first delay, with transparency and disposal; codes no encoder writes fail the file
// as damaged.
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

// How other writers lay the blocks out: after a looping extension or not, each with its graphic control
// extension or without one (a GIF87a file has none).
struct Layout {
    bool looping = false;
    bool controls = true;
    QByteArray version = "GIF89a";
};
QByteArray laidOut(QSize screen, const std::vector<GifBlock> &blocks, const Layout &layout) {
    constexpr int head = 13 + 4 * 3; // as gifOfBlocks writes it: the header and the global table of 4 colours
    constexpr int control = 8;       // and a graphic control extension before each block
    QByteArray gif = layout.version + gifOfBlocks(screen, {}, false).mid(6, head - 6);
    if (layout.looping)
        gif.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (const GifBlock &block : blocks)
        gif.append(gifOfBlocks(screen, {block}, false).mid(layout.controls ? head : head + control));
    return gif + ';';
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
         {{all, {2}}, {middle, {0}, 0, 3}, {topLeft, {1}}},
         expected(screen, {{all, blue}, {topLeft, green}})},
        {"a block restoring what was before it is shown when it ends the first image",
         screen,
         {{all, {2}}, {middle, {0}, 10, 3}, {topLeft, {1}}},
         expected(screen, {{all, blue}, {middle, red}})},
        {"a block cleared after it is shown when it is the last",
         screen,
         {{all, {2}}, {middle, {0}, 0, 2}},
         expected(screen, {{all, blue}, {middle, red}})},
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

// Zero delays draw a picture's tiles at once, but are short pauses in an animation, whose first image is its first
// block alone. The frame count follows the same reading.
TEST(GifReading, AnAnimationShowsItsFirstBlockAndAPictureAllItsTiles) {
    const QSize screen(8, 8);
    const QRect all(0, 0, 8, 8), left(0, 0, 4, 8), right(4, 0, 4, 8), middle(2, 2, 4, 4);
    const std::vector<GifBlock> fullScreens = {{all, {0}}, {all, {2}}, {all, {1}}};
    const std::vector<GifBlock> tiles = {{left, {0}}, {right, {2}}};
    std::vector<uchar> rightHalf; // left half transparent (index 3), right half green
    for (int i = 0; i < 8 * 8; ++i)
        rightHalf.push_back(i % 8 < 4 ? 3 : 1);
    const QImage redScreen = expected(screen, {{all, red}});
    const QImage redAndBlue = expected(screen, {{left, red}, {right, blue}});
    const struct {
        const char *name;
        QByteArray bytes;
        QImage picture;
        int frames;
    } cases[] = {
        {"a looping animation with zero delays", laidOut(screen, fullScreens, {true}), redScreen, 3},
        {"a looping animation without graphic control extensions", laidOut(screen, fullScreens, {true, false}),
         redScreen, 3},
        {"full-screen blocks without any extension", laidOut(screen, fullScreens, {false, false, "GIF87a"}), redScreen,
         3},
        {"full-screen blocks with zero delays and no looping", gifOfBlocks(screen, fullScreens), redScreen, 3},
        {"a full-screen block after a delayed one, then zero delays",
         gifOfBlocks(screen, {{all, {0}, 10}, {all, {2}}, {all, {1}}}), redScreen, 3},
        {"tiles without delays or looping", gifOfBlocks(screen, tiles), redAndBlue, 1},
        {"tiles without any extension", laidOut(screen, tiles, {false, false, "GIF87a"}), redAndBlue, 1},
        {"a background and a tile over it", gifOfBlocks(screen, {{all, {0}}, {middle, {1}}}),
         expected(screen, {{all, red}, {middle, green}}), 1},
        {"a full-screen block with a transparent index lies over the one before",
         gifOfBlocks(screen, {{all, {0}}, {all, rightHalf, 0, 0, 3}}), expected(screen, {{all, red}, {right, green}}),
         1},
        {"tiles in a looping file", laidOut(screen, tiles, {true}), expected(screen, {{left, red}}), 2},
        {"a first block with a delay", gifOfBlocks(screen, {{left, {0}, 10}, {right, {2}}}),
         expected(screen, {{left, red}}), 2},
        {"tiles up to a delay, then a full-screen block",
         gifOfBlocks(screen, {{left, {0}}, {right, {2}, 10}, {all, {1}}}), redAndBlue, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readGif(c.bytes);
        ASSERT_TRUE(read.image) << read.whyNot.toStdString();
        EXPECT_EQ(shown(*read.image), c.picture);
        EXPECT_EQ(read.source->properties().frameCount, c.frames);
    }
}

// Blocks cleared or restored before the first image is shown are not drawn, and clearing touches only what
// was drawn: the pictures are as if every block were drawn and undone in turn.
TEST(GifReading, BlocksUndoneBeforeThePictureIsShownLeaveOnlyWhatTheyUncover) {
    const QSize small(8, 8);
    const QRect all(0, 0, 8, 8), corner(6, 6, 2, 2);
    std::vector<GifBlock> restored = {{all, {0}}};
    std::vector<GifBlock> cleared = {{all, {0}}};
    std::vector<std::pair<QRect, QRgb>> clearedPicture = {{all, red}};
    for (int i = 0; i < 30; ++i) {
        restored.push_back({QRect(0, 0, 7, 7), {uchar(1 + i % 3)}, 0, 3});
        const QRect area(i % 4, i % 3, 3, 3);
        cleared.push_back({area, {uchar(1 + i % 3)}, 0, 2});
        clearedPicture.emplace_back(area, 0);
    }
    restored.push_back({corner, {3}});
    cleared.push_back({corner, {3}});
    clearedPicture.emplace_back(corner, white);
    // Rows wider than the stretches drawing is noted by: clears that begin and end inside them, and a block drawn
    // between two clears.
    const QSize wide(200, 3);
    const QRect wideAll(0, 0, 200, 3);
    const std::vector<GifBlock> acrossRows = {
        {wideAll, {0}},
        {QRect(10, 0, 150, 2), {1}, 0, 2},
        {QRect(100, 1, 20, 2), {2}},
        {QRect(90, 1, 40, 1), {1}, 0, 2},
        {QRect(5, 0, 60, 1), {1}, 0, 2},
        {QRect(199, 2, 1, 1), {3}},
    };
    const QImage acrossRowsPicture = expected(wide, {{wideAll, red},
                                                     {QRect(10, 0, 150, 2), 0},
                                                     {QRect(100, 1, 20, 2), blue},
                                                     {QRect(90, 1, 40, 1), 0},
                                                     {QRect(5, 0, 60, 1), 0},
                                                     {QRect(199, 2, 1, 1), white}});
    const struct {
        const char *name;
        QByteArray bytes;
        QImage picture;
    } cases[] = {
        {"thirty restored blocks leave the screen as it was", gifOfBlocks(small, restored),
         expected(small, {{all, red}, {corner, white}})},
        {"thirty cleared blocks leave their rectangles transparent", gifOfBlocks(small, cleared),
         expected(small, clearedPicture)},
        {"clears across wide rows", gifOfBlocks(wide, acrossRows), acrossRowsPicture},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readGif(c.bytes);
        ASSERT_TRUE(read.image) << read.whyNot.toStdString();
        EXPECT_EQ(shown(*read.image), c.picture);
    }
}

TEST(GifReading, EveryTransparentPixelMakesAnAlphaPictureAndNoneAnOpaqueOne) {
    const test::ImageRead placed = readGif(gifOfBlocks(QSize(32, 32), {{QRect(8, 8, 16, 16), {0}}}));
    ASSERT_TRUE(placed.image);
    EXPECT_TRUE(placed.image->hasAlphaChannel());
    EXPECT_TRUE(placed.source->properties().hasAlpha);
    const QRect all(0, 0, 4, 4);
    const test::ImageRead covered = readGif(gifOfBlocks(all.size(), {{all, {1}}}));
    ASSERT_TRUE(covered.image);
    EXPECT_FALSE(covered.image->hasAlphaChannel());
    EXPECT_FALSE(covered.source->properties().hasAlpha);
    // An animation's later blocks are no part of its first image.
    const test::ImageRead animation =
        readGif(laidOut(all.size(), {{all, {1}}, {QRect(1, 1, 2, 2), {0}, 0, 0, 0}}, {true}));
    ASSERT_TRUE(animation.image);
    EXPECT_FALSE(animation.image->hasAlphaChannel());
    EXPECT_FALSE(animation.source->properties().hasAlpha);
}

TEST(GifReading, FramesAreTheImagesShownOneAfterAnother) {
    const QRect all(0, 0, 4, 4);
    const QRect left(0, 0, 2, 4), right(2, 0, 2, 4);
    const struct {
        const char *name;
        std::vector<GifBlock> blocks;
        int frames;
    } cases[] = {
        {"tiles without delays are one picture", {{left, {0}}, {right, {1}}, {QRect(1, 1, 2, 2), {2}}}, 1},
        {"each delay ends a frame", {{all, {0}, 10}, {all, {1}, 10}, {all, {2}, 10}}, 3},
        {"blocks after the last delay are a frame of their own", {{left, {0}}, {right, {1}, 10}, {all, {2}}}, 2},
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
    const QRect left(0, 0, 1, 2), right(1, 0, 1, 2);
    const QByteArray secondBlockCut = [&] {
        const QByteArray whole = gifOfBlocks(all.size(), {{left, {0}}, {right, {1}}}, false);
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
        // Blocks cleared or restored before the picture is shown leave nothing, but their codes still count.
        {"a code past the table in a block restored before anything is shown",
         gifOfBlocks(all.size(), {{all, {}, 0, 3, -1, false, gifCodes({4, 0, 7, 1, 5})}, {left, {1}}}),
         ImageSource::damagedDataReason()},
        {"codes stopping short in a block cleared before anything is shown",
         gifOfBlocks(all.size(), {{all, {}, 0, 2, -1, false, gifCodes({4, 0, 4, 1})}, {left, {1}}}),
         ImageSource::dataEndsEarlyReason()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readGif(c.bytes);
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.whyNot, c.reason);
    }
}

// A GIF can be whole and hold no image at all: its header, perhaps extensions, and its trailer. It says so; one
// that ends before its trailer may have been cut short, and one whose header is cut or followed by bytes that
// begin no block keeps its own reason.
TEST(GifReading, AWholeGifWithoutAnImageSaysItHoldsNone) {
    const QByteArray header = gifOfBlocks(QSize(2, 2), {}, false); // the screen and its global colour table
    const QByteArray comment("\x21\xFE\x05hello\x00", 9);
    const QByteArray looping("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const QByteArray control("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
    const QString noImage = L("reason_gif_no_image");
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"header and trailer", header + ';', noImage},
        {"a GIF87a screen without colours, then the trailer", QByteArray("GIF87a\x02\x00\x02\x00\x00\x00\x00;", 14),
         noImage},
        {"header, colours, extensions and trailer", header + comment + looping + control + ';', noImage},
        {"header, then the end of the file", header, ImageSource::dataEndsEarlyReason()},
        {"an extension cut short", header + comment.left(5), ImageSource::dataEndsEarlyReason()},
        {"a header cut short", header.left(10), ImageSource::dataEndsEarlyReason()},
        {"a byte that begins no block", header + 'x', L("reason_damaged_header")},
    };
    EXPECT_NE(noImage, QLatin1String("reason_gif_no_image")) << "a text of its own";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readGif(c.bytes);
        EXPECT_FALSE(read.source);
        EXPECT_EQ(read.whyNot, c.reason);
    }
}

TEST(GifReading, CodesEndingEarlyByTheirOwnMarkLeaveTheRestAsItWas) {
    // Two pixels of four, then the end code: the rest of the block shows what was beneath it. (The block declares a
    // transparent index it does not use: one covering the screen opaquely after a zero delay would be an
    // animation's second image.)
    const QRect all(0, 0, 2, 2);
    const test::ImageRead read =
        readGif(gifOfBlocks(all.size(), {{all, {2}}, {all, {}, 0, 0, 3, false, gifCodes({4, 0, 4, 1, 5})}}));
    ASSERT_TRUE(read.image) << read.whyNot.toStdString();
    EXPECT_EQ(shown(*read.image),
              expected(all.size(), {{all, blue}, {QRect(0, 0, 1, 1), red}, {QRect(1, 0, 1, 1), green}}));
}

} // namespace
