// SPDX-License-Identifier: MIT
#include "engine/FormatDetection.h"

#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "support/SvgFixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Checks that detectFormat names a file's format from its bytes first, and falls back to its
// extension in upper case only when the content is empty, damaged or unrecognised. The helpers
// build small encoded images in memory; picture yields empty bytes when its encoder gives no
// value. The test writes each case into one temporary folder and compares the detected name with
// the expected one.
QByteArray picture(const QString& type) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encodeImage(image, type, {}).value_or(QByteArray());
}

// The explicit length of 35 keeps the embedded zero bytes, where the char-pointer constructor
// alone would stop at the first one.
QByteArray gif() {
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF"
                      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                      35);
}

// Encodes through Qt's own ICO writer into a memory buffer rather than encodeImage.
QByteArray ico() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "ico").write(image);
    return bytes;
}

// Content names differ from extension names: a PNG saved as photo.jpg gives "PNG", while
// damaged.jpg gives "JPG". Only the last suffix counts, so archive.tar.gz gives "GZ"; x.Png is
// upper-cased to "PNG", and a name with no suffix gives "".
TEST(FormatDetection, ContentFirstThenUpperCaseExtension) {
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
    const struct {
        const char* name;
        QByteArray bytes;
        const char* format;
    } cases[] = {
        {"photo.png", picture(types::png), "PNG"},
        {"photo.jpg", picture(types::png), "PNG"}, // the content decides
        {"photo.jpeg", picture(types::jpeg), "JPEG"},
        {"photo.heic", picture(types::heic), "HEIC"},
        {"x.heif", picture(types::heif), "HEIF"}, // a HEIF file is named by its extension
        {"x.webp", picture(types::webp), "WebP"},
        {"x.tif", picture(types::tiff), "TIFF"},
        {"x.bmp", picture(types::bmp), "BMP"},
        {"x.ico", ico(), "ICO"},
        {"x.svg", svg, "SVG"},
        {"drawing.xml", svg, "SVG"},
        {"broken.svg", "<svg this is not well formed", "SVG"},
        {"x.gif", gif(), "GIF"}, // readable, but not in the table
        {"empty.jpg", {}, "JPG"},
        {"damaged.jpg", "\x01\x02\x03 garbage", "JPG"},
        {"damaged.tif", "not a tiff", "TIF"},
        {"x.Png", "unreadable", "PNG"},
        {"noextension", "unreadable", ""},
        {"archive.tar.gz", "unreadable", "GZ"},
        {"packed", test::gzipped(svg), "SVG"}, // a gzip-compressed drawing, by its content
        {"packed.svgz", test::gzipped(svg), "SVG"},
        {"notes.gz", test::gzipped("some words"), "GZ"},
    };
    // Every case writes into this folder, which is removed when the test ends.
    QTemporaryDir folder;
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(detectFormat(path), QLatin1String(c.format)) << c.name;
    }
    // A file that does not exist is named by its extension alone, so this gives "WEBP" rather than
    // the "WebP" that WebP content gives.
    EXPECT_EQ(detectFormat(folder.filePath(QStringLiteral("missing.webp"))), QStringLiteral("WEBP"));
}

} // namespace
} // namespace kv
