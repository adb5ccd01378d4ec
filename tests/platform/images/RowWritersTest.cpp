// SPDX-License-Identifier: MIT
#include "platform/images/BmpEncoder.h"
#include "platform/images/JpegDecoder.h"
#include "platform/images/JpegEncoder.h"
#include "platform/images/PngEncoder.h"
#include "platform/images/TiffEncoder.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

enum class Kind { Png, Jpeg };

// Writes `rows` rows of a picture of `size` with the writer of `kind` into `path`; true when the writer
// finished and the file closed cleanly.
bool writeRows(Kind kind, const char* path, const QImage& picture, int rows) {
    // Only one of the two writers is started. A null from start leaves written false, so no rows
    // are written.
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    std::unique_ptr<kv::images::PngRowWriter> png;
    std::unique_ptr<kv::images::JpegRowWriter> jpeg;
    if (kind == Kind::Png)
        png = kv::images::PngRowWriter::start(file, picture.size());
    else
        jpeg = kv::images::JpegRowWriter::start(file, picture.size(), 90);
    bool written = png || jpeg;
    // Writing stops at the first row the writer rejects.
    for (int y = 0; y < rows && written; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        written = png ? png->writeRow(row) : jpeg->writeRow(row);
    }
    // finish is called only when every requested row went through. With fewer rows than the
    // height, the test expects the whole call to fail.
    written = written && (png ? png->finish() : jpeg->finish());
    // Both writers are destroyed before fclose, so neither outlives the FILE it was given.
    png.reset();
    jpeg.reset();
    // fclose's result counts because buffered bytes may only reach the device at close, as with
    // /dev/full.
    return std::fclose(file) == 0 && written;
}

QImage picture() {
    // Pixel (x, y) is red 2x, green 4y, blue (x·y) & 255. At (48, 30) that gives 96, 120 and 160,
    // which the JPEG check reads.
    QImage image(97, 61, QImage::Format_RGB32); // more rows than the PNG writer judges its settings on
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 4, (x * y) & 255));
    return image;
}

TEST(RowWriters, WriteWholeFilesAndReportMissingRowsAndFullDisks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out");
    const QImage source = picture();
    for (const Kind kind : {Kind::Png, Kind::Jpeg}) {
        SCOPED_TRACE(kind == Kind::Png ? "PNG" : "JPEG");
        ASSERT_TRUE(writeRows(kind, path.toUtf8().constData(), source, source.height()));
        // Qt's own reader checks the file, independently of the writers.
        const QImage read = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(read.size(), source.size());
        if (kind == Kind::Png) {
            EXPECT_EQ(read, source);
        } else {
            // At quality 90, JPEG is checked at one pixel, within 8 of red 96 and green 120.
            const QColor middle = read.pixelColor(48, 30);
            EXPECT_NEAR(middle.red(), 96, 8);
            EXPECT_NEAR(middle.green(), 120, 8);
        }
        EXPECT_FALSE(writeRows(kind, path.toUtf8().constData(), source, source.height() - 1)) << "a row short";
        EXPECT_FALSE(writeRows(kind, path.toUtf8().constData(), source, 5)) << "before the PNG writer began";
        // Every write to /dev/full fails, so a full disk must come back as false.
        EXPECT_FALSE(writeRows(kind, "/dev/full", source, source.height()));
    }
}

// The rows of `image` (Grayscale8, RGB888 or RGBA8888) through the BMP or TIFF row writer into `path`; true
// when the writer finished.
bool writeFdRows(bool bmp, const QString& path, const QImage& image, int rows) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // Grayscale8 maps to 1 channel, RGB888 to 3, and anything else (RGBA8888 here) to 4.
    const int channels = image.format() == QImage::Format_Grayscale8 ? 1 : image.format() == QImage::Format_RGB888 ? 3 : 4;
    std::unique_ptr<kv::images::BmpRowWriter> bmpWriter;
    std::unique_ptr<kv::images::TiffRowWriter> tiffWriter;
    // The BMP writer is told only whether the image is grayscale and its resolution in dots per
    // metre. The TIFF writer gets the channel count.
    if (bmp)
        bmpWriter = kv::images::BmpRowWriter::start(fd, image.size(), channels == 1,
                                                    QSize(image.dotsPerMeterX(), image.dotsPerMeterY()));
    else
        tiffWriter = kv::images::TiffRowWriter::start(fd, image.size(), channels, QByteArray());
    bool written = bmpWriter || tiffWriter;
    for (int y = 0; y < rows && written; ++y)
        written = bmp ? bmpWriter->writeRow(image.constScanLine(y)) : tiffWriter->writeRow(image.constScanLine(y));
    written = written && (bmp ? bmpWriter->finish() : tiffWriter->finish());
    bmpWriter.reset();
    tiffWriter.reset();
    return ::close(fd) == 0 && written;
}

// Written a row at a time, BMP and TIFF files are byte for byte those the whole-image encoders write, for every
// row layout and for widths whose BMP rows need padding.
TEST(RowWriters, BmpAndTiffRowsMakeTheFilesOfTheWholeEncoders) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out");
    // Widths 1, 2, 3 and 5 give BMP rows whose byte counts are not multiples of 4. For example,
    // RGB888 at width 5 is 15 bytes, padded to 16.
    for (const int width : {1, 2, 3, 5, 97}) {
        for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB888, QImage::Format_RGBA8888}) {
            // Each image is the left strip of the 97x61 picture, converted to the layout under
            // test.
            const QImage image = picture().copy(0, 0, width, 61).convertToFormat(format);
            for (const bool bmp : {true, false}) {
                if (bmp && format == QImage::Format_RGBA8888)
                    continue; // BMP holds no alpha
                SCOPED_TRACE(testing::Message() << (bmp ? "BMP " : "TIFF ") << width << " format " << int(format));
                // The whole-image encoder's output is the reference the row-written file must
                // equal byte for byte.
                const std::optional<QByteArray> whole =
                    bmp ? kv::images::encodeBmp(image) : kv::images::encodeTiff(image, kv::TiffCompression::Lzw, 0, {});
                ASSERT_TRUE(whole);
                ASSERT_TRUE(writeFdRows(bmp, path, image, image.height()));
                EXPECT_TRUE(kv::test::readFile(path) == *whole);
                // Images with alpha are read back as RGBA8888; the others are read back in their
                // own format.
                const QImage read = QImage(path).convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                                                          : format);
                EXPECT_EQ(read, image);
                EXPECT_FALSE(writeFdRows(bmp, path, image, image.height() - 1)) << "a row short";
                EXPECT_FALSE(writeFdRows(bmp, "/dev/full", image, image.height()));
            }
        }
    }
}

TEST(JpegRowReader, HandsOutTheDecodedRowsAndStopsAtDamage) {
    QImage image = picture();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Qt's own JPEG writer makes the input, at quality 95.
    ASSERT_TRUE(image.save(&buffer, "JPEG", 95));
    const std::optional<QImage> whole = kv::images::decodeJpeg(jpeg);
    ASSERT_TRUE(whole);

    auto reader = kv::images::JpegRowReader::open(jpeg);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->size(), whole->size());
    // Four bytes per pixel, e.g. 388 for width 97. memcmp against decodeJpeg's scanline assumes
    // both use that row layout.
    std::vector<uchar> row(std::size_t(reader->size().width()) * 4);
    for (int y = 0; y < whole->height(); ++y) {
        ASSERT_TRUE(reader->readRow(row.data()));
        EXPECT_EQ(0, std::memcmp(row.data(), whole->constScanLine(y), row.size())) << "row " << y;
    }
    EXPECT_FALSE(reader->readRow(row.data())) << "past the last row";

    // Half the bytes keep the header whole, so open must succeed, yet some row must fail before
    // the last one.
    auto truncated = kv::images::JpegRowReader::open(jpeg.left(jpeg.size() / 2));
    ASSERT_TRUE(truncated) << "the header is whole";
    bool failed = false;
    for (int y = 0; y < whole->height() && !failed; ++y)
        failed = !truncated->readRow(row.data());
    EXPECT_TRUE(failed);
    // Both non-JPEG bytes and empty input are refused at open.
    EXPECT_FALSE(kv::images::JpegRowReader::open("not a picture"));
    EXPECT_FALSE(kv::images::JpegRowReader::open(QByteArray()));
}

} // namespace
