// SPDX-License-Identifier: MIT
#include "ImageFixtures.h"

#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace kv {
namespace {

// Qt's own writer gives files from a different encoder than encodeImage. A failed write is
// reported, but the bytes are still returned.
QByteArray writtenByQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
    return bytes;
}

// A missing source or an unexpected type is reported as a failure, and a null image is returned so
// that the caller's size assertion stops that case.
QImage decode(const QByteArray& bytes, const QString& expectedType) {
    const auto source = ImageSource::fromData(bytes);
    EXPECT_TRUE(source);
    if (!source)
        return {};
    EXPECT_EQ(source->typeIdentifier(), expectedType);
    return source->decodeFirstImage().value_or(QImage());
}

// A CMYK JPEG the way Adobe's programs store it (inverted inks, Adobe marker): left half red (no cyan, full
// magenta and yellow), right half cyan.
QByteArray cmykJpeg() {
    // Builds the file with libjpeg directly. jpeg_mem_dest allocates the output buffer, which is
    // copied into the QByteArray and then released with std::free.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 32;
    info.image_height = 16;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    unsigned char row[32 * 4];
    // For each pixel the ink is C, M, Y, K: the red half is 0, 255, 255, 0 and the cyan half is
    // 255, 0, 0, 0. Each ink is stored as 255 minus its value, so a red pixel's bytes are 255, 0,
    // 0, 255.
    for (int x = 0; x < 32; ++x) {
        const bool red = x < 16;
        const unsigned char ink[4] = {red ? uchar(0) : uchar(255), red ? uchar(255) : uchar(0),
                                      red ? uchar(255) : uchar(0), 0};
        for (int c = 0; c < 4; ++c)
            row[x * 4 + c] = uchar(255 - ink[c]);
    }
    // The same row is written for all 16 scanlines, so every row has the same two halves.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// Unlike the other checks, this one also compares alpha; the default tolerance of 12 allows for
// JPEG rounding.
bool near(const QColor& a, const QColor& b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// (4, 8) lies in the red left half and (28, 8) in the cyan right half. The inverted inks must come
// out as those colours in RGB.
TEST(ImagePixelKinds, CmykJpegReadsAsRgb) {
    const QImage image = decode(cmykJpeg(), types::jpeg);
    ASSERT_EQ(image.size(), QSize(32, 16));
    EXPECT_TRUE(near(image.pixelColor(4, 8), QColor(255, 0, 0))) << image.pixelColor(4, 8).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(28, 8), QColor(0, 255, 255))) << image.pixelColor(28, 8).name().toStdString();
}

// Packed decoding gives the same pixels in three bytes each where the decoder makes them so (colour and CMYK
// JPEGs); gray stays gray and other formats come as always. A source whose bytes were let go of decodes
// nothing more but still knows what it is.
TEST(ImagePixelKinds, PackedDecodingKeepsThePixels) {
    QImage gray = test::makePicture(40, 24).convertToFormat(QImage::Format_Grayscale8);
    const struct {
        const char* name;
        QByteArray bytes;
        QImage::Format packed;
    } cases[] = {
        {"colour JPEG", encodeImage(test::makePicture(40, 24), types::jpeg, {}).value_or(QByteArray()),
         QImage::Format_RGB888},
        {"CMYK JPEG", cmykJpeg(), QImage::Format_RGB888},
        {"gray JPEG", encodeImage(gray, types::jpeg, {}).value_or(QByteArray()), QImage::Format_Grayscale8},
        {"PNG with alpha", encodeImage(test::makePicture(40, 24, test::Fill::Alpha), types::png, {}).value_or(QByteArray()),
         QImage::Format_RGBA8888},
    };
    // The packed decode must match the whole decode exactly, with a maximum difference of 0. After
    // releaseFileBytes, decoding gives nothing, yet the pixel size read earlier is still reported.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ImageSource> source = ImageSource::fromData(c.bytes);
        ASSERT_TRUE(source);
        const std::optional<QImage> whole = source->decodeFirstImage();
        const std::optional<QImage> packed = source->decodeFirstImagePacked();
        ASSERT_TRUE(whole && packed);
        EXPECT_EQ(packed->format(), c.packed);
        EXPECT_EQ(test::maxChannelDifference(*packed, *whole), 0);
        const QSize size = source->properties().pixelSize;
        source->releaseFileBytes();
        EXPECT_FALSE(source->decodeFirstImage());
        EXPECT_EQ(source->properties().pixelSize, size);
    }
}

// 16-bit values that an 8-bit path would round away.
QImage deepPicture(QImage::Format format) {
    QImage image(8, 4, format);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Traced at x = 1 and y = 1, v is 0x1234 + 0x0101 + 0x2003 = 0x3338. Its two bytes
            // differ, while an 8-bit value widened by 257 always has equal bytes, so any 8-bit
            // step would change it. The largest value, 0x7944 at x = 7 and y = 3, stays within 16
            // bits.
            const quint16 v = quint16(0x1234 + x * 0x0101 + y * 0x2003);
            if (format == QImage::Format_Grayscale16)
                reinterpret_cast<quint16*>(image.scanLine(y))[x] = v;
            else
                image.setPixelColor(x, y, QColor::fromRgba64(v, quint16(v ^ 0x5555), quint16(0xFFFF - v),
                                                            format == QImage::Format_RGBA64 ? quint16(0x8001) : 0xFFFF));
        }
    }
    return image;
}

// Each 16-bit layout is written as PNG by Qt and as TIFF by encodeImage. Every pixel's rgba64
// value must come back exactly, alpha included.
TEST(ImagePixelKinds, SixteenBitPngAndTiffKeepTheirPrecision) {
    for (const QImage::Format format : {QImage::Format_RGBX64, QImage::Format_RGBA64, QImage::Format_Grayscale16}) {
        const QImage original = deepPicture(format);
        const std::pair<QString, QByteArray> files[] = {
            {types::png, writtenByQt(original, "png")},
            {types::tiff, *encodeImage(original, types::tiff, {})},
        };
        for (const auto& [type, bytes] : files) {
            SCOPED_TRACE(type.toStdString() + " format " + std::to_string(int(format)));
            const QImage image = decode(bytes, type);
            ASSERT_EQ(image.size(), original.size());
            EXPECT_GE(image.depth(), 16);
            EXPECT_EQ(image.hasAlphaChannel(), original.hasAlphaChannel());
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(image.pixelColor(x, y).rgba64(), original.pixelColor(x, y).rgba64()) << x << "," << y;
            }
        }
    }
}

TEST(ImagePixelKinds, PaletteAndGrayscaleFilesReadTheirColours) {
    // The palette holds opaque red, half-transparent blue and fully transparent black, so palette
    // alpha is checked as well as colour.
    QImage palette(4, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 128), qRgba(0, 0, 0, 0)});
    const uchar indices[4] = {0, 1, 2, 0};
    std::memcpy(palette.scanLine(0), indices, 4);
    QImage gray(4, 1, QImage::Format_Grayscale8);
    const uchar levels[4] = {0, 77, 200, 255};
    std::memcpy(gray.scanLine(0), levels, 4);

    const struct {
        const char* name;
        QByteArray bytes;
        QString type;
        QImage expected;
    } cases[] = {
        {"palette png", writtenByQt(palette, "png"), types::png, palette},
        {"palette bmp", writtenByQt(palette.convertToFormat(QImage::Format_Indexed8, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0)}), "bmp"), types::bmp, {}},
        {"gray png", writtenByQt(gray, "png"), types::png, gray},
        {"gray jpeg", *encodeImage(gray, types::jpeg, {}), types::jpeg, gray},
        {"gray tiff", *encodeImage(gray, types::tiff, {}), types::tiff, gray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = decode(c.bytes, c.type);
        ASSERT_EQ(image.size(), QSize(4, 1));
        // Cases without an expected image, such as the palette BMP, are checked only for their 4 x
        // 1 size.
        if (c.expected.isNull())
            continue;
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(near(image.pixelColor(x, 0), c.expected.pixelColor(x, 0), 2)) << x;
    }
}

TEST(ImagePixelKinds, GifAndIcoKeepTransparency) {
    // The 2 x 2 GIF alternates transparent and red pixels along its diagonals.
    const QImage gif = decode(test::tinyGif(), types::gif);
    ASSERT_EQ(gif.size(), QSize(2, 2));
    EXPECT_EQ(gif.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(gif.pixelColor(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(gif.pixelColor(0, 1), QColor(255, 0, 0));
    EXPECT_EQ(gif.pixelColor(1, 1).alpha(), 0);

    // Qt writes the ICO with alpha, and the source must report alpha and decode it within one
    // level per channel.
    const QImage original = test::makePicture(32, 32, test::Fill::Alpha);
    const auto source = ImageSource::fromData(writtenByQt(original, "ico"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->typeIdentifier(), types::ico);
    EXPECT_TRUE(source->properties().hasAlpha);
    const auto ico = source->decodeFirstImage();
    ASSERT_TRUE(ico);
    EXPECT_LE(test::maxChannelDifference(*ico, original), 1);
}

// JPEG and BMP store no alpha, so a fully transparent picture must come back opaque. It shows
// white when no background is given and blue when one is.
TEST(ImagePixelKinds, FormatsWithoutAlphaShowTransparencyOnTheBackground) {
    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    for (const QString& type : {types::jpeg, types::bmp}) {
        for (const std::optional<QColor>& background : {std::optional<QColor>(), std::optional<QColor>(Qt::blue)}) {
            SCOPED_TRACE(type.toStdString());
            EncodeOptions options;
            options.background = background;
            const QImage image = decode(*encodeImage(clear, type, options), type);
            ASSERT_FALSE(image.isNull());
            EXPECT_FALSE(image.hasAlphaChannel());
            EXPECT_TRUE(near(image.pixelColor(4, 4), background.value_or(Qt::white), 3));
        }
    }
}

} // namespace
} // namespace kv

#include <libheif/heif.h>

namespace kv {
namespace {

// A 10-bit HEIC of one flat colour, made with libheif directly (our encoder writes 8-bit files).
QByteArray tenBitHeic(quint16 r, quint16 g, quint16 b) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossless(encoder, 1);
    heif_image* image = nullptr;
    // The image is interleaved RRGGBB little-endian with a 10-bit plane, so each sample takes two
    // bytes, low byte first. For example, 1023 is stored as 0xFF, 0x03.
    heif_image_create(16, 16, heif_colorspace_RGB, heif_chroma_interleaved_RRGGBB_LE, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 16, 16, 10);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const quint16 values[3] = {r, g, b};
            for (int c = 0; c < 3; ++c) {
                plane[y * stride + (x * 3 + c) * 2] = uint8_t(values[c] & 0xFF);
                plane[y * stride + (x * 3 + c) * 2 + 1] = uint8_t(values[c] >> 8);
            }
        }
    }
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    QByteArray file;
    // Version 1 of the writer interface. libheif hands each piece of output to the callback, which
    // appends it to the QByteArray passed as the user pointer.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(context, &writer, &file);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

// A depth of 64 means 16 bits per channel. The 10-bit values are expected scaled to the full
// 16-bit range, not stored at 8 bits.
TEST(ImagePixelKinds, TenBitHeicDecodesToSixteenBitsAtFullScale) {
    const auto source = ImageSource::fromData(tenBitHeic(1023, 512, 0));
    ASSERT_TRUE(source);
    const auto image = source->decodeFirstImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->depth(), 64);
    const QRgba64 pixel = image->pixelColor(8, 8).rgba64();
    // 10-bit values scaled to 16 bits: 1023 is full, 512 about half (colour conversion allows a little slack).
    EXPECT_GT(pixel.red(), 64000);
    // 512 * 65535 / 1023 is 32799 in integer division. The slack of 1200 covers colour conversion.
    EXPECT_NEAR(pixel.green(), 512 * 65535 / 1023, 1200);
    EXPECT_LT(pixel.blue(), 1200);
    EXPECT_EQ(pixel.alpha(), 65535);
}

} // namespace
} // namespace kv
