// SPDX-License-Identifier: MIT
#include "ImageFixtures.h"
#include "platform/images/ImageSource.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Four colours, one per quadrant: red, green / blue, white.
QImage quadrants(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, w, h, Qt::green);
    painter.fillRect(0, h, w, h, Qt::blue);
    painter.fillRect(w, h, w, h, Qt::white);
    return image;
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// A stored thumbnail stands in for the photo when it is large enough, and shows the same picture the same
// way up; otherwise the photo itself is decoded.
TEST(HeifThumbnails, StandInForThePhotoOnlyWhenLargeEnough) {
    const struct {
        const char* name;
        int box;
        int orientation;
        QSize atLeast;
        QSize expected; // upright
    } cases[] = {
        {"small outputs", 128, 1, {100, 40}, {128, 64}},
        {"thumbnail too small", 128, 1, {200, 90}, {512, 256}},
        {"no size asked", 128, 1, {}, {512, 256}},
        {"no thumbnail", 0, 1, {100, 40}, {512, 256}},
        {"turned photo", 128, 6, {40, 100}, {64, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = kv::test::heicOf(quadrants({512, 256}), c.orientation, {}, c.box);
        ASSERT_FALSE(file.isEmpty());
        const std::optional<kv::ImageSource> source = kv::ImageSource::fromData(file);
        ASSERT_TRUE(source);
        const std::optional<QImage> whole = source->decodeFirstImage();
        const std::optional<QImage> decoded = source->decodeFirstImage(c.atLeast);
        ASSERT_TRUE(whole && decoded);
        const bool turned = c.orientation >= 5;
        EXPECT_EQ(decoded->size(), c.expected);
        EXPECT_EQ(whole->size(), turned ? QSize(256, 512) : QSize(512, 256));
        // Same picture, same way up: the colour near each corner agrees with the photo's.
        for (const QPointF at : {QPointF(0.1, 0.1), QPointF(0.9, 0.1), QPointF(0.1, 0.9), QPointF(0.9, 0.9)}) {
            const QColor expected = whole->pixelColor(int(at.x() * whole->width()), int(at.y() * whole->height()));
            const QColor got = decoded->pixelColor(int(at.x() * decoded->width()), int(at.y() * decoded->height()));
            EXPECT_TRUE(near(expected, got)) << at.x() << "," << at.y();
        }
    }
}

} // namespace
