// SPDX-License-Identifier: MIT
#include "platform/PlatformError.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/PngEncoder.h"
#include "platform/images/PngReader.h"
#include "support/ImageBytes.h"

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <functional>
#include <map>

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

// The chunks of a PNG file by type (the first of each), with their contents.
std::map<QByteArray, QByteArray> chunksOf(const QByteArray& png) {
    std::map<QByteArray, QByteArray> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.try_emplace(png.mid(at + 4, 4), png.mid(at + 8, length));
        at += 12 + length;
    }
    return chunks;
}

quint32 gammaOf(const std::map<QByteArray, QByteArray>& chunks) {
    const auto gamma = chunks.find("gAMA");
    return gamma == chunks.end() || gamma->second.size() != 4 ? 0 : qFromBigEndian<quint32>(gamma->second.constData());
}

// The image's pixels alone: what its colour space says is not compared.
QImage pixelsOf(QImage image) {
    image.setColorSpace(QColorSpace());
    return image;
}

QImage grayPicture(const QColorSpace& space) {
    QImage image = pattern({40, 20}, false, QImage::Format_Grayscale8);
    image.setColorSpace(space);
    return image;
}

// A PNG of gray pixels cannot hold an RGB profile (libpng refuses one on every coding): the tone curve of the
// image's space goes into the chunks a gray file states it with, and the file is ours, not a fallback's.
TEST(PngEncoder, GrayImagesStateTheirToneCurveInGrayChunks) {
    const struct {
        const char* name;
        QColorSpace space;
        bool srgb;
        quint32 gamma;
    } cases[] = {
        {"sRGB", QColorSpace(QColorSpace::SRgb), true, 45455},
        {"sRGB curve over other primaries", QColorSpace(QColorSpace::DisplayP3), true, 45455},
        {"gamma 1.8", QColorSpace(QColorSpace::Primaries::SRgb, 1.8f), false, 55556},
        {"linear", QColorSpace(QColorSpace::SRgbLinear), false, 100000},
        {"none", QColorSpace(), false, 0},
    };
    const std::function<std::optional<QByteArray>(const QImage&)> encoders[] = {
        [](const QImage& image) { return images::encodePng8(image); },
        [](const QImage& image) { return images::encodePng8Fast(image); },
        [](const QImage& image) { return encodeImage(image, types::png, EncodeOptions{}); },
    };
    for (const auto& c : cases) {
        for (const auto& encode : encoders) {
            SCOPED_TRACE(c.name);
            const QImage image = grayPicture(c.space);
            const std::optional<QByteArray> png = encode(image);
            ASSERT_TRUE(png);
            const auto chunks = chunksOf(*png);
            EXPECT_FALSE(chunks.count("iCCP"));
            EXPECT_EQ(chunks.count("sRGB") == 1, c.srgb);
            EXPECT_EQ(gammaOf(chunks), c.gamma);
            const std::optional<QImage> back = images::decodePng(*png);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->format(), QImage::Format_Grayscale8);
            EXPECT_EQ(pixelsOf(*back), pixelsOf(image));
        }
    }
}

// A gray file with a gAMA chunk of 1/2.2 reads as sRGB, and is written again as a gray file saying so.
TEST(PngEncoder, AGrayFileDeclaringGammaKeepsItsStatement) {
    const QImage gray = pattern({24, 16}, true, QImage::Format_Grayscale8);
    const std::optional<QImage> read = images::decodePng(test::pngWithChunks(gray, {{"gAMA", test::gammaChunk(0.45455)}}));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->colorSpace(), QColorSpace(QColorSpace::SRgb));
    const std::optional<QByteArray> png = encodeImage(*read, types::png, EncodeOptions{});
    ASSERT_TRUE(png);
    const std::optional<QImage> back = images::decodePng(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format(), QImage::Format_Grayscale8);
    EXPECT_EQ(back->colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(pixelsOf(*back), gray);
}

// Writes `picture` with the row writer into a temporary file; its bytes, or nothing when the writer failed.
std::optional<QByteArray> writtenByRows(const QImage& picture, const images::PngCodingFaults& faults) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("rows.png")));
    std::FILE* file = std::fopen(path.constData(), "wb");
    if (!file)
        return std::nullopt;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::unique_ptr<images::PngRowWriter> writer = images::PngRowWriter::start(file, rgb.size(), faults);
    bool written = writer != nullptr;
    for (int y = 0; written && y < rgb.height(); ++y)
        written = writer->writeRow(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)));
    written = written && writer->finish();
    writer.reset();
    written = std::fclose(file) == 0 && written;
    QFile read(QString::fromLocal8Bit(path));
    if (!written || !read.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read.readAll();
}

// A coding that fails (memory, a libpng error) is never the one kept, however few bytes it produced: the file
// comes from a coding that worked. Photos (noise) code smallest as filtered runs, so failing the filtered codings
// takes away what would otherwise be chosen.
TEST(PngEncoder, AFailedCodingIsNeverKept) {
    const images::PngCodingFaults filteredFail{[](const images::PngCoding& coding) {
        return coding.filters == PNG_FILTER_NONE ? QByteArray() : QByteArray("Insufficient memory");
    }};
    for (const QSize size : {QSize(37, 23), QSize(700, 500)}) { // coded every way, and chosen on strips
        SCOPED_TRACE(size.width());
        const QImage image = pattern(size, true, QImage::Format_RGB32);
        const std::optional<QByteArray> png = images::encodePng8(image, filteredFail);
        ASSERT_TRUE(png);
        expectSamePixels(decoded(*png), image);
        const std::optional<QByteArray> rows = writtenByRows(image, filteredFail);
        ASSERT_TRUE(rows);
        expectSamePixels(decoded(*rows), image);
    }
}

// When no coding works, the write fails with libpng's reason: nothing is written by another writer instead.
TEST(PngEncoder, WhenEveryCodingFailsTheWriteSaysWhy) {
    const images::PngCodingFaults allFail{[](const images::PngCoding&) { return QByteArray("Insufficient memory"); }};
    const auto failureOf = [](const std::function<void()>& write) -> QString {
        try {
            write();
        } catch (const PlatformError& error) {
            return error.message();
        }
        return QStringLiteral("written");
    };
    const QImage small = pattern({37, 23}, true, QImage::Format_RGB32);
    const QImage large = pattern({700, 500}, true, QImage::Format_RGB32);
    // A row longer than libpng writes by default: its own refusal, no fault made up for the test.
    const QImage tooWide(1'000'001, 1, QImage::Format_Grayscale8);
    ASSERT_FALSE(tooWide.isNull());
    const struct {
        const char* name;
        std::function<void()> write;
        const char* reason;
    } cases[] = {
        {"small", [&] { images::encodePng8(small, allFail); }, "Insufficient memory"},
        {"large", [&] { images::encodePng8(large, allFail); }, "Insufficient memory"},
        {"fast", [&] { images::encodePng8Fast(large, allFail); }, "Insufficient memory"},
        {"too wide", [&] { images::encodePng8(tooWide); }, "Image width exceeds user limit in IHDR"},
        {"too wide, through the image encoder", [&] { encodeImage(tooWide, types::png, EncodeOptions{}); },
         "Image width exceeds user limit in IHDR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = failureOf(c.write);
        EXPECT_TRUE(message.startsWith(QLatin1String("Cannot encode the PNG: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.reason))) << message.toStdString();
    }
    EXPECT_FALSE(writtenByRows(small, allFail));
}

TEST(PngEncoder, LeavesOtherLayoutsToTheCaller) {
    EXPECT_FALSE(images::encodePng8(QImage()));
    EXPECT_FALSE(images::encodePng8(QImage(4, 4, QImage::Format_Indexed8)));
    EXPECT_FALSE(images::encodePng8(QImage(4, 4, QImage::Format_RGBA64)));
    EXPECT_FALSE(images::encodePng8(QImage(4, 4, QImage::Format_Grayscale16)));
}

} // namespace
} // namespace kv
