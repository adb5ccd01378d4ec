// SPDX-License-Identifier: MIT
#include "platform/images/PngEncoder.h"
#include "support/ImageBytes.h"

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <png.h>

namespace kv {
namespace {

QImage decoded(const QByteArray& png) {
    QImage image;
    EXPECT_TRUE(image.loadFromData(png, "PNG"));
    return image;
}

// Every pixel the same once both sides are straight 8-bit ARGB.
void expectSamePixels(const QImage& got, const QImage& expected) {
    ASSERT_EQ(got.size(), expected.size());
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

// Noise (photo-like: codes best as runs) or text-like stripes repeated down the image (needs matches).
QImage pattern(QSize size, bool noise, QImage::Format format) {
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int v = noise ? int(random.bounded(256)) : ((x / 3 + y % 11) % 7) * 36;
            image.setPixel(x, y, qRgba(v, 255 - v, (x * 7) & 255, 128 + (y & 127)));
        }
    }
    return image.convertToFormat(format);
}

TEST(PngEncoder, EveryEightBitLayoutRoundTripsExactly) {
    const struct {
        QImage::Format format;
        bool alpha;
    } cases[] = {
        {QImage::Format_RGB32, false},
        {QImage::Format_ARGB32, true},
        {QImage::Format_ARGB32_Premultiplied, true},
        {QImage::Format_RGBX8888, false},
        {QImage::Format_RGBA8888, true},
        {QImage::Format_RGBA8888_Premultiplied, true},
        {QImage::Format_RGB888, false},
        {QImage::Format_Grayscale8, false},
    };
    for (const auto& c : cases) {
        for (const bool noise : {true, false}) {
            for (const QSize size : {QSize(37, 23), QSize(700, 500)}) { // coded both ways, and chosen by samples
                SCOPED_TRACE(testing::Message() << c.format << (noise ? " noise " : " stripes ") << size.width());
                const QImage image = pattern(size, noise, c.format);
                const std::optional<QByteArray> png = images::encodePng8(image);
                ASSERT_TRUE(png);
                const QImage back = decoded(*png);
                EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
                // Premultiplied pixels are written straight: compare against the same straight values.
                expectSamePixels(back, image.convertToFormat(c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32));
            }
        }
    }
}

// The image as libpng codes it with one filter choice and deflate level, as other tools write PNGs by default
// (no row filter, level 6) or with every filter; its resolution written as the encoder writes it.
QByteArray codedPlainly(const QImage& image, int filters, int level) {
    return test::pngByLibpng(image, test::LibpngCoding{false, level, filters, true});
}

// A drawn logo: a gradient square with rounded corners, a ring and a translucent triangle on transparency.
QImage logo(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 512.0, side / 512.0);
    QLinearGradient gradient(0, 0, 512, 512);
    gradient.setColorAt(0, QColor(255, 106, 0));
    gradient.setColorAt(1, QColor(122, 0, 255));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(16, 16, 480, 480), 96, 96);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 28));
    painter.drawEllipse(QPointF(256, 230), 120, 120);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 217));
    painter.drawPolygon(QPolygonF({QPointF(150, 420), QPointF(256, 300), QPointF(362, 420)}));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Whatever the picture, the file is no larger than the plain codings other tools write: drawn art once
// came out three times the size of an unfiltered coding, from run-length coding of filtered rows. The same
// pixels always give the same bytes.
TEST(PngEncoder, NeverLargerThanThePlainCodings) {
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"logo, 1024 px", logo(1024)},
        {"logo, 180 px", logo(180)},
        {"logo, 40 px", logo(40)},
        {"noise, 300 x 200", pattern({300, 200}, true, QImage::Format_ARGB32)},
        {"stripes, 700 x 500", pattern({700, 500}, false, QImage::Format_RGB32)},
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const std::optional<QByteArray> png = images::encodePng8(picture.image);
        ASSERT_TRUE(png);
        expectSamePixels(decoded(*png), picture.image);
        EXPECT_LE(png->size(), codedPlainly(picture.image, PNG_FILTER_NONE, 6).size());
        EXPECT_LE(png->size(), codedPlainly(picture.image, PNG_ALL_FILTERS, 6).size());
        EXPECT_EQ(images::encodePng8(picture.image), png);
    }
}

TEST(PngEncoder, KeepsProfileResolutionAndText) {
    QImage image = pattern({20, 10}, false, QImage::Format_RGB32);
    image.setColorSpace(QColorSpace::DisplayP3);
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    image.setText("Title", "Sunset");
    image.setText("Comment", QString::fromUtf8("Zürich – 東京"));
    const std::optional<QByteArray> png = images::encodePng8(image);
    ASSERT_TRUE(png);
    const QImage back = decoded(*png);
    EXPECT_EQ(back.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(back.dotsPerMeterX(), 5906);
    EXPECT_EQ(back.text("Title"), QString("Sunset"));
    EXPECT_EQ(back.text("Comment"), QString::fromUtf8("Zürich – 東京"));
}

TEST(PngEncoder, LeavesOtherLayoutsToTheCaller) {
    EXPECT_FALSE(images::encodePng8(QImage()));
    EXPECT_FALSE(images::encodePng8(QImage(4, 4, QImage::Format_Indexed8)));
    EXPECT_FALSE(images::encodePng8(QImage(4, 4, QImage::Format_RGBA64)));
    EXPECT_FALSE(images::encodePng8(QImage(4, 4, QImage::Format_Grayscale16)));
}

} // namespace
} // namespace kv
