// SPDX-License-Identifier: MIT
// Values in video's narrow range widen to the full range as ITU-T H.273 maps them: black and white to the ends,
// what lies beyond them clamped, alpha untouched.
#include "platform/images/NarrowRange.h"

#include <gtest/gtest.h>

#include <array>

using namespace kv::images;

namespace {

TEST(NarrowRange, EightBitSamplesWidenAndClamp) {
    const struct {
        int stored;
        int widened;
    } cases[] = {{0, 0}, {15, 0}, {16, 0}, {17, 1}, {126, 128}, {188, 200}, {234, 254}, {235, 255}, {250, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        std::array<uchar, 4> pixel{uchar(c.stored), uchar(c.stored), uchar(c.stored), 77};
        widenNarrowRange(pixel.data(), 1, 4, false);
        EXPECT_EQ(pixel, (std::array<uchar, 4>{uchar(c.widened), uchar(c.widened), uchar(c.widened), 77}));
    }
}

TEST(NarrowRange, SixteenBitSamplesWidenAndClamp) {
    const struct {
        int stored;
        int widened;
    } cases[] = {{0, 0}, {4096, 0}, {4315, 256}, {32128, 32768}, {60160, 65535}, {65535, 65535}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        std::array<quint16, 2> grayAndNext{quint16(c.stored), 1234};
        widenNarrowRange(reinterpret_cast<uchar *>(grayAndNext.data()), 1, 1, true);
        EXPECT_EQ(grayAndNext[0], c.widened);
        EXPECT_EQ(grayAndNext[1], 1234); // past the one pixel asked for
    }
}

// Every layout the PNG decoder gives widens its colour samples alone.
TEST(NarrowRange, DecodedLayoutsWidenTheirColours) {
    const QColor stored = QColor::fromRgb(188, 102, 59, 128);
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGBA8888, QImage::Format_RGBX64,
                                        QImage::Format_RGBA64}) {
        SCOPED_TRACE(format);
        QImage image(2, 2, format);
        image.fill(stored);
        widenNarrowRange(image);
        // 16-bit samples are narrow from 4096 (16 times 256, not 257): they come out a level apart at most.
        const QColor widened = image.pixelColor(1, 1);
        EXPECT_NEAR(widened.red(), 200, 1);
        EXPECT_NEAR(widened.green(), 100, 1);
        EXPECT_NEAR(widened.blue(), 50, 1);
        EXPECT_EQ(widened.alpha(), image.hasAlphaChannel() ? 128 : 255);
    }
    QImage gray(2, 2, QImage::Format_Grayscale8);
    gray.fill(126);
    widenNarrowRange(gray);
    EXPECT_EQ(qGray(gray.pixel(0, 0)), 128);
}

} // namespace
