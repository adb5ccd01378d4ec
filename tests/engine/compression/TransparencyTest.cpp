// SPDX-License-Identifier: MIT
// Compress never drops transparency, whichever format and route: transparent pixels stay transparent.
#include "engine/compression/ImageCompressionService.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using kv::CompressionSettings;
using kv::ImageCompressionService;
using namespace kv::test;
namespace types = kv::types;

namespace {

// A grainy picture (so that a lossy coding comes out smaller than a lossless one) whose left quarter is clear,
// whose next quarter is half transparent and whose right half is opaque.
QImage seeThroughPicture() {
    // At 128 by 96 pixels the clear quarter is columns 0 to 31, the half-transparent quarter is
    // columns 32 to 63 and the opaque half is columns 64 to 127.
    QImage image(128, 96, QImage::Format_ARGB32);
    // A fixed seed makes the grain, and so every encoded case, the same on each run.
    quint32 state = 99;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // This is a linear congruential step. Its top byte modulo 96 gives a grain of 0 to 95,
            // which is added to each channel.
            state = state * 1103515245u + 12345u;
            const int grain = int(state >> 24) % 96;
            const int alpha = x < 32 ? 0 : x < 64 ? 128 : 255;
            image.setPixel(x, y, qRgba((x * 2 + grain) % 256, (y * 2 + grain) % 256, (x + y + grain) % 256, alpha));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const QString& type) {
    return kv::encodeImage(image, type, kv::EncodeOptions{}).value_or(QByteArray());
}

// A 32-bit BMP as image editors write one with transparency: a version 5 header, channel masks with an alpha
// mask, rows bottom-up.
QByteArray bmpWithAlphaMask(const QImage& picture) {
    // The conversion makes each scan line hold QRgb values with straight alpha, which the four
    // masks below describe.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // The header is the 14-byte file header followed by the 124-byte version 5 info header, so
    // pixel data starts at byte 138.
    constexpr int header = 14 + 124;
    // A 32-bit row is always a multiple of four bytes, so the rows need no padding; 128 by 96
    // pixels gives 49152 bytes, counted in 64 bits.
    const qint64 pixels = qint64(image.width()) * image.height() * 4;
    QByteArray bytes(qsizetype(header + pixels), '\0');
    auto* p = reinterpret_cast<uchar*>(bytes.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian(quint32(bytes.size()), p + 2);
    qToLittleEndian(quint32(header), p + 10);
    qToLittleEndian(quint32(124), p + 14);
    qToLittleEndian(qint32(image.width()), p + 18);
    qToLittleEndian(qint32(image.height()), p + 22);
    qToLittleEndian(quint16(1), p + 26);
    qToLittleEndian(quint16(32), p + 28);
    qToLittleEndian(quint32(3), p + 30); // channel masks
    qToLittleEndian(quint32(pixels), p + 34);
    // The red, green, blue and alpha masks match a QRgb's 0xAARRGGBB layout, so the loop below
    // stores each QRgb unchanged.
    qToLittleEndian(quint32(0x00FF0000), p + 54);
    qToLittleEndian(quint32(0x0000FF00), p + 58);
    qToLittleEndian(quint32(0x000000FF), p + 62);
    qToLittleEndian(quint32(0xFF000000), p + 66);
    qToLittleEndian(quint32(0x73524742), p + 70); // sRGB
    for (int y = 0; y < image.height(); ++y) {
        // Rows are stored bottom-up, so file row 0 takes the image's last row.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(image.height() - 1 - y));
        for (int x = 0; x < image.width(); ++x)
            qToLittleEndian(quint32(row[x]), p + header + (qint64(y) * image.width() + x) * 4);
    }
    return bytes;
}

TEST(Transparency, StaysThroughEveryRoute) {
    const QImage picture = seeThroughPicture();
    kv::EncodeOptions lossless;
    const struct {
        const char* name;
        QByteArray bytes;
        double quality;
    } cases[] = {
        {"a.png", pngOf(picture), 80},
        {"a.webp", kv::WebPCoder::shared().encode(picture, 0.9).value_or(QByteArray()), 50},
        {"a.heic", encoded(picture, types::heic), 40},
        {"a.heif", kv::encodeImage(picture, types::heif, lossless).value_or(QByteArray()), 40},
        {"low.tiff", encoded(picture, types::tiff), 60},
        {"full.tiff", encoded(picture, types::tiff), 100},
        {"a.bmp", bmpWithAlphaMask(picture), 80},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // pngquant is looked up under the build tree's Resources folder.
    const ImageCompressionService service{kv::PngquantService(kv::Resources({QStringLiteral(KV_BUILD_DIR "/Resources")}))};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An encoder that failed yields an empty array through value_or, which stops this case
        // here.
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString input = dir.filePath(c.name);
        writeFile(input, c.bytes);
        const auto source = kv::ImageSource::open(input);
        ASSERT_TRUE(source);
        // The input itself must carry alpha, or keeping alpha would prove nothing.
        ASSERT_TRUE(source->properties().hasAlpha);
        CompressionSettings settings;
        settings.quality = c.quality;
        settings.outputFolder = dir.filePath("out");
        const auto result = service.compress(input, settings);
        const auto output = kv::ImageSource::open(*result.outputPath);
        ASSERT_TRUE(output);
        // Compression keeps the input's format; the two TIFF cases differ only in quality.
        EXPECT_EQ(output->typeIdentifier(), source->typeIdentifier());
        const QImage image = output->decodeFirstImage().value_or(QImage()).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), picture.size());
        // Points (4,4) and (20,80) lie in the clear columns and expect 0 within 8. Points (100,10)
        // and (120,90) lie in the opaque half and must stay exactly 255.
        for (const QPoint at : {QPoint(4, 4), QPoint(20, 80), QPoint(100, 10), QPoint(120, 90)}) {
            const int expected = qAlpha(picture.pixel(at));
            EXPECT_NEAR(qAlpha(image.pixel(at)), expected, expected == 255 ? 0 : 8) << at.x() << "," << at.y();
        }
        // Column 40 is in the half-transparent quarter. The margin of 8 around 128 lets lossy
        // coders round alpha but not drop it.
        EXPECT_NEAR(qAlpha(image.pixel(40, 40)), 128, 8);
    }
}

// A BMP's transparency needs the 32-bit layout; an opaque picture in a format with alpha stays 24-bit.
TEST(Transparency, BmpsKeepAlphaOnlyWhenItIsThere) {
    kv::EncodeOptions options;
    options.keepTransparency = true;
    // Every pixel is opaque, yet the format still has an alpha channel. The encoder must therefore
    // judge by the pixels, not the format, to choose 24 bits.
    QImage opaque = seeThroughPicture();
    opaque.fill(qRgba(10, 200, 30, 255));
    const struct {
        const char* name;
        QImage image;
        int bitsPerPixel;
    } cases[] = {{"see-through", seeThroughPicture(), 32}, {"opaque in ARGB32", opaque, 24}};
    for (const auto& c : cases) {
        const QByteArray bmp = kv::encodeImage(c.image, types::bmp, options).value_or(QByteArray());
        // 54 bytes is the file header plus a 40-byte info header, so offset 28 can be read.
        ASSERT_GT(bmp.size(), 54) << c.name;
        // Offset 28 holds bits per pixel, the same field bmpWithAlphaMask writes there.
        EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), c.bitsPerPixel) << c.name;
        // Read back by Qt's reader as well as ours.
        const QImage read = QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(read, c.image.convertToFormat(QImage::Format_ARGB32)) << c.name;
    }
    // Without being asked to, BMP flattens onto white as before.
    const QByteArray flat = kv::encodeImage(seeThroughPicture(), types::bmp, kv::EncodeOptions{}).value_or(QByteArray());
    // With default options the header must say 24 bits.
    EXPECT_EQ(qFromLittleEndian<quint16>(flat.constData() + 28), 24);
}

} // namespace
