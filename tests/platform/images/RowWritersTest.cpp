// SPDX-License-Identifier: MIT
#include "platform/images/JpegDecoder.h"
#include "platform/images/JpegEncoder.h"
#include "platform/images/PngEncoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace {

enum class Kind { Png, Jpeg };

// Writes `rows` rows of a picture of `size` with the writer of `kind` into `path`; true when the writer
// finished and the file closed cleanly.
bool writeRows(Kind kind, const char* path, const QImage& picture, int rows) {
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
    for (int y = 0; y < rows && written; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        written = png ? png->writeRow(row) : jpeg->writeRow(row);
    }
    written = written && (png ? png->finish() : jpeg->finish());
    png.reset();
    jpeg.reset();
    return std::fclose(file) == 0 && written;
}

QImage picture() {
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
        const QImage read = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(read.size(), source.size());
        if (kind == Kind::Png) {
            EXPECT_EQ(read, source);
        } else {
            const QColor middle = read.pixelColor(48, 30);
            EXPECT_NEAR(middle.red(), 96, 8);
            EXPECT_NEAR(middle.green(), 120, 8);
        }
        EXPECT_FALSE(writeRows(kind, path.toUtf8().constData(), source, source.height() - 1)) << "a row short";
        EXPECT_FALSE(writeRows(kind, path.toUtf8().constData(), source, 5)) << "before the PNG writer began";
        EXPECT_FALSE(writeRows(kind, "/dev/full", source, source.height()));
    }
}

TEST(JpegRowReader, HandsOutTheDecodedRowsAndStopsAtDamage) {
    QImage image = picture();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG", 95));
    const std::optional<QImage> whole = kv::images::decodeJpeg(jpeg);
    ASSERT_TRUE(whole);

    auto reader = kv::images::JpegRowReader::open(jpeg);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->size(), whole->size());
    std::vector<uchar> row(std::size_t(reader->size().width()) * 4);
    for (int y = 0; y < whole->height(); ++y) {
        ASSERT_TRUE(reader->readRow(row.data()));
        EXPECT_EQ(0, std::memcmp(row.data(), whole->constScanLine(y), row.size())) << "row " << y;
    }
    EXPECT_FALSE(reader->readRow(row.data())) << "past the last row";

    auto truncated = kv::images::JpegRowReader::open(jpeg.left(jpeg.size() / 2));
    ASSERT_TRUE(truncated) << "the header is whole";
    bool failed = false;
    for (int y = 0; y < whole->height() && !failed; ++y)
        failed = !truncated->readRow(row.data());
    EXPECT_TRUE(failed);
    EXPECT_FALSE(kv::images::JpegRowReader::open("not a picture"));
    EXPECT_FALSE(kv::images::JpegRowReader::open(QByteArray()));
}

} // namespace
