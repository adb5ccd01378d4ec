// SPDX-License-Identifier: MIT
// The profile made from a cICP chunk's codes states the colours the codes define: a reader that knows nothing of
// the codes (Qt's, here) turns stored values into sRGB as the standards' formulas do. Codes no profile states
// soundly give none.
#include "platform/images/CicpColours.h"

#include <QColorSpace>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>

using namespace kv::images;

namespace {

QByteArray chunk(int primaries, int transfer, int matrix = 0, int fullRange = 1) {
    const char codes[] = {char(primaries), char(transfer), char(matrix), char(fullRange)};
    return QByteArray(codes, 4);
}

// 200, 100, 50 as stored, turned into sRGB by the profile.
std::array<int, 3> inSrgb(const QByteArray &profile) {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(200, 100, 50));
    image.setColorSpace(QColorSpace::fromIccProfile(profile));
    image.convertToColorSpace(QColorSpace::SRgb);
    const QRgb shown = image.pixel(0, 0);
    return {qRed(shown), qGreen(shown), qBlue(shown)};
}

// What the formulas of the primaries and transfers give, worked out apart from any profile.
TEST(CicpColours, ProfilesStateTheColoursOfTheCodes) {
    const struct {
        const char *name;
        QByteArray chunk;
        std::array<int, 3> shown;
    } cases[] = {
        {"Display P3", chunk(12, 13), {215, 93, 31}},
        {"BT.2020, BT.709's curve", chunk(9, 1), {246, 94, 50}},
        {"BT.2020, BT.2020's 12-bit curve", chunk(9, 15), {246, 94, 50}},
        {"BT.709, BT.709's curve", chunk(1, 1), {206, 114, 66}},
        {"BT.709, gamma 2.2", chunk(1, 4), {201, 100, 46}},
        {"BT.709, linear", chunk(1, 8), {229, 168, 122}},
        {"sRGB", chunk(1, 13), {200, 100, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray profile = iccProfileOfCicp(c.chunk);
        ASSERT_TRUE(QColorSpace::fromIccProfile(profile).isValid());
        const std::array<int, 3> shown = inSrgb(profile);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(shown[i] - c.shown[i]), 1) << "channel " << i;
    }
}

// Every primaries known here, with any curve, make a profile a reader takes.
TEST(CicpColours, EveryKnownPrimariesMakeAProfileAReaderTakes) {
    for (const int primaries : {1, 4, 5, 6, 7, 8, 9, 11, 12, 22}) {
        SCOPED_TRACE(primaries);
        EXPECT_TRUE(QColorSpace::fromIccProfile(iccProfileOfCicp(chunk(primaries, 13))).isValid());
    }
}

TEST(CicpColours, CodesNoProfileStatesGiveNone) {
    const struct {
        const char *name;
        QByteArray chunk;
    } cases[] = {
        {"PQ", chunk(9, 16)},
        {"HLG", chunk(9, 18)},
        {"SMPTE ST 428's curve", chunk(1, 17)},
        {"CIE XYZ primaries", chunk(10, 13)},
        {"unspecified primaries", chunk(2, 13)},
        {"unspecified transfer", chunk(1, 2)},
        {"primaries past those defined", chunk(200, 13)},
        {"YCbCr values", chunk(12, 13, 1)},
        {"a range neither full nor narrow", chunk(12, 13, 0, 2)},
        {"three bytes", QByteArray("\x0c\x0d\x00", 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(iccProfileOfCicp(c.chunk).isEmpty());
    }
}

// SMPTE 240M's curve decodes as the inverse of its coding: V = 1.1115 L^0.45 - 0.1115 from L = 0.0228 up, 4 L
// below. Over BT.709's primaries (sRGB's), a gray shows as sRGB's curve codes that light.
TEST(CicpColours, Smpte240mCurveDecodesAsItsFormulaSays) {
    const QByteArray profile = iccProfileOfCicp(chunk(1, 7));
    ASSERT_TRUE(QColorSpace::fromIccProfile(profile).isValid());
    const auto lightOf = [](double v) { return v < 4 * 0.0228 ? v / 4 : std::pow((v + 0.1115) / 1.1115, 1 / 0.45); };
    const auto srgbOf = [](double l) { return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055; };
    for (const int stored : {5, 23, 24, 60, 128, 200, 255}) {
        SCOPED_TRACE(stored);
        QImage gray(1, 1, QImage::Format_RGB32);
        gray.setPixel(0, 0, qRgb(stored, stored, stored));
        gray.setColorSpace(QColorSpace::fromIccProfile(profile));
        gray.convertToColorSpace(QColorSpace::SRgb);
        const double expected = 255 * srgbOf(lightOf(stored / 255.0));
        EXPECT_NEAR(qGreen(gray.pixel(0, 0)), expected, 1.0);
    }
}

// The narrow range is the full range's colours over other values: the profile states them once widened, as the
// one of the full range does.
TEST(CicpColours, NarrowRangeChunksStateTheColoursOfTheWidenedValues) {
    const QByteArray narrow = iccProfileOfCicp(chunk(12, 13, 0, 0));
    EXPECT_FALSE(narrow.isEmpty());
    EXPECT_EQ(narrow, iccProfileOfCicp(chunk(12, 13, 0, 1)));
}

// Which chunks decide a picture's colours over its other colour chunks: those a profile states, and those of a
// high dynamic range, in either range; not malformed ones or codes unknown here.
TEST(CicpColours, ChunksThatStateColoursOrHighDynamicRangeDecide) {
    const struct {
        const char *name;
        QByteArray chunk;
        bool decides;
    } cases[] = {
        {"Display P3", chunk(12, 13), true},
        {"Display P3, narrow range", chunk(12, 13, 0, 0), true},
        {"PQ", chunk(9, 16), true},
        {"HLG, narrow range", chunk(9, 18, 0, 0), true},
        {"SMPTE ST 428's curve", chunk(1, 17), false},
        {"transfer past those defined", chunk(1, 40), false},
        {"YCbCr values", chunk(9, 16, 1), false},
        {"a range neither full nor narrow", chunk(9, 16, 0, 3), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cicpDecides(c.chunk), c.decides);
    }
}

} // namespace
