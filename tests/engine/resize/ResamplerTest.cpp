// SPDX-License-Identifier: MIT
#include "engine/resize/Resampler.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage checkerboard(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return image;
}

} // namespace

// Fine detail averages out instead of aliasing into patterns: every output pixel of a one-pixel checkerboard
// is mid grey, at small and at very large ratios.
TEST(Resampler, DownscalesWithoutAliasing) {
    const QImage source = checkerboard(1024);
    for (int side : {700, 256, 100, 33, 16, 1}) {
        const QImage out = kv::drawScaled(source, QSize(side, side), QRectF(0, 0, side, side), std::nullopt);
        ASSERT_EQ(out.size(), QSize(side, side));
        int worst = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb p = out.pixel(x, y);
                worst =
                    std::max({worst, std::abs(qRed(p) - 128), std::abs(qGreen(p) - 128), qAlpha(p) == 255 ? 0 : 255});
            }
        }
        EXPECT_LE(worst, side >= 256 ? 24 : 4) << "to " << side;
    }
}

TEST(Resampler, KeepsFlatColoursAndExactCopies) {
    QImage flat(640, 480, QImage::Format_ARGB32);
    flat.fill(qRgba(10, 200, 30, 255));
    const QImage small = kv::drawScaled(flat, QSize(37, 23), QRectF(0, 0, 37, 23), std::nullopt);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            ASSERT_EQ(small.pixel(x, y), qRgba(10, 200, 30, 255)) << x << "," << y;

    const QImage source = checkerboard(8);
    const QImage copy = kv::drawScaled(source, QSize(8, 8), QRectF(0, 0, 8, 8), std::nullopt);
    EXPECT_EQ(copy.convertToFormat(QImage::Format_RGB32), source);
    // A whole-pixel shift is a copy too.
    const QImage shifted = kv::drawScaled(source, QSize(10, 8), QRectF(2, 0, 8, 8), std::nullopt);
    EXPECT_EQ(shifted.copy(2, 0, 8, 8).convertToFormat(QImage::Format_RGB32), source);
    EXPECT_EQ(qAlpha(shifted.pixel(0, 0)), 0);
}

// Transparent pixels carry no colour into their neighbours: a red shape on a transparent ground keeps pure
// red edges (no dark fringe) when reduced.
TEST(Resampler, AveragesInPremultipliedAlpha) {
    QImage source(300, 300, QImage::Format_ARGB32);
    source.fill(qRgba(0, 0, 0, 0));
    {
        QPainter painter(&source);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 0, 0));
        painter.drawEllipse(QRectF(20, 20, 260, 260));
    }
    const QImage out = kv::drawScaled(source, QSize(31, 31), QRectF(0, 0, 31, 31), std::nullopt)
                           .convertToFormat(QImage::Format_ARGB32);
    int partial = 0;
    for (int y = 0; y < 31; ++y) {
        for (int x = 0; x < 31; ++x) {
            const QRgb p = out.pixel(x, y);
            if (qAlpha(p) < 32)
                continue; // too faint for its colour to be exact
            if (qAlpha(p) < 250)
                ++partial;
            EXPECT_GE(qRed(p), 240) << x << "," << y;
            EXPECT_LE(qGreen(p) + qBlue(p), 12) << x << "," << y;
        }
    }
    EXPECT_GT(partial, 0) << "the fixture has soft edges";
}

TEST(Resampler, FitLeavesBarsAndFillCrops) {
    QImage source(200, 100, QImage::Format_RGB32);
    source.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            source.setPixel(x, y, qRgb(0, 0, 255)); // left quarter blue

    const QImage fit = kv::drawScaled(source, QSize(100, 100), QRectF(0, 25, 100, 50), QColor(Qt::green));
    EXPECT_EQ(fit.pixel(50, 10), QColor(Qt::green).rgba());
    EXPECT_EQ(fit.pixel(50, 90), QColor(Qt::green).rgba());
    EXPECT_EQ(fit.pixel(80, 50), qRgb(255, 0, 0));
    EXPECT_EQ(fit.pixel(5, 50), qRgb(0, 0, 255));

    // Fill: the middle half of the source covers the canvas; the blue quarter falls off the left edge.
    const QImage fill = kv::drawScaled(source, QSize(100, 100), QRectF(-50, 0, 200, 100), std::nullopt);
    for (int x : {0, 3, 50, 99})
        EXPECT_EQ(fill.pixel(x, 50), qRgb(255, 0, 0)) << x;

    // A rectangle edge through the middle of a pixel covers it by half.
    const QImage half = kv::drawScaled(source, QSize(10, 10), QRectF(0, 2.5, 10, 5), std::nullopt);
    EXPECT_EQ(qAlpha(half.pixel(8, 0)), 0);
    EXPECT_NEAR(qAlpha(half.pixel(8, 2)), 128, 1);
    EXPECT_EQ(qAlpha(half.pixel(8, 4)), 255);
}
