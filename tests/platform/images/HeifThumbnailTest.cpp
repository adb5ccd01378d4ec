// SPDX-License-Identifier: MIT
#include "platform/images/HeifDecoder.h"
#include "platform/images/ImageSource.h"

#include <QPainter>

#include <libheif/heif.h>

#include <cstring>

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

// A HEIC of a 512 x 256 picture with a thumbnail fitting `thumbnailBox` pixels (none for 0), turned by
// `orientation`.
QByteArray heicWithThumbnail(int thumbnailBox, int orientation) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    const QImage stored = quadrants({512, 256});
    heif_image* image = nullptr;
    heif_image_create(stored.width(), stored.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, stored.width(), stored.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < stored.height(); ++y)
        std::memcpy(plane + y * stride, stored.constScanLine(y), size_t(stored.width()) * 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(orientation);
    heif_image_handle* handle = nullptr;
    heif_context_encode_image(context, image, encoder, options, &handle);
    if (thumbnailBox > 0) {
        heif_image_handle* thumbnail = nullptr;
        heif_context_encode_thumbnail(context, image, handle, encoder, options, thumbnailBox, &thumbnail);
        if (thumbnail)
            heif_image_handle_release(thumbnail);
    }
    QByteArray file;
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(context, &writer, &file);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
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
        const QByteArray file = heicWithThumbnail(c.box, c.orientation);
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
