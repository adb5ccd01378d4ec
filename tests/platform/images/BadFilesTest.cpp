// SPDX-License-Identifier: MIT
#include "ImageFixtures.h"

#include "platform/Localization.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/PngReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>

#include "support/PermissionsEnforced.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <tiffio.h>
#include <zlib.h>

namespace kv {
namespace {

QByteArray encoded(const QString& type) {
    EncodeOptions options;
    options.lossyQuality = 0.8;
    return encodeImage(test::makePicture(40, 30, test::Fill::Alpha), type, options).value_or(QByteArray());
}

QByteArray writtenByQt(const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(test::makePicture(32, 32, test::Fill::Alpha));
    return bytes;
}

// A real PNG whose header is rewritten to claim another size (with a valid checksum).
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png = writtenByQt("png");
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17)), png.data() + 29);
    return png;
}

// A real JPEG whose frame header claims another size.
QByteArray jpegClaiming(quint16 width, quint16 height) {
    QByteArray jpeg = encoded(types::jpeg);
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg.at(i)) == 0xFF && (uchar(jpeg.at(i + 1)) == 0xC0 || uchar(jpeg.at(i + 1)) == 0xC2)) {
            qToBigEndian(height, jpeg.data() + i + 5);
            qToBigEndian(width, jpeg.data() + i + 7);
            break;
        }
    }
    return jpeg;
}

QByteArray bmpClaiming(qint32 width, qint32 height) {
    QByteArray bmp = encoded(types::bmp);
    qToLittleEndian(width, bmp.data() + 18);
    qToLittleEndian(height, bmp.data() + 22);
    return bmp;
}

QByteArray gifClaiming(quint16 width, quint16 height) {
    QByteArray gif = test::tinyGif();
    qToLittleEndian(width, gif.data() + 6);
    qToLittleEndian(height, gif.data() + 8);
    return gif;
}

// A TIFF directory that claims a huge picture over a single tiny strip.
QByteArray tiffClaiming(quint32 width, quint32 height) {
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("huge.tiff")).toLocal8Bit();
    TIFF* tiff = TIFFOpen(path.constData(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    const char strip[16] = {};
    TIFFWriteRawStrip(tiff, 0, const_cast<char*>(strip), sizeof strip);
    TIFFClose(tiff);
    QFile file(QString::fromLocal8Bit(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The bytes with everything after the header scrambled.
QByteArray scrambled(QByteArray bytes, qsizetype keep) {
    for (qsizetype i = keep; i < bytes.size(); ++i)
        bytes[i] = char(bytes.at(i) ^ (0x5A + i * 7));
    return bytes;
}

struct BadFile {
    std::string name;
    QByteArray bytes;
    bool refusedAtOpen; // refused before any pixel is decoded (sizes over the limits, unknown content)
};

std::vector<BadFile> badFiles() {
    std::vector<BadFile> files{
        {"empty", {}, true},
        {"text", "This is a plain text file, not a picture.\n", true},
        {"png_100000_square", pngClaiming(100000, 100000), true},
        {"png_20000_square", pngClaiming(20000, 20000), true},
        {"png_wide_70000", pngClaiming(70000, 1), true},
        {"jpeg_65535_square", jpegClaiming(65535, 65535), true},
        {"bmp_70000_square", bmpClaiming(70000, 70000), true},
        {"gif_65535_square", gifClaiming(65535, 65535), true},
        {"tiff_100000_square", tiffClaiming(100000, 100000), true},
        {"tiff_no_width", tiffClaiming(0, 10), true},
        // An extended WebP header whose canvas claims 100000 x 100000 pixels.
        {"webp_100000_square", QByteArray("RIFF\x16\0\0\0WEBPVP8X\x0A\0\0\0\x02\0\0\0\x9F\x86\x01\x9F\x86\x01", 30), true},
        {"heif_file_type_box_only", QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24), true},
        {"svg_not_well_formed", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect)", true},
        // A drawing may declare any size; it is refused when asked for its pixels.
        {"svg_100000_square", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>)", false},
    };
    const std::pair<const char*, QByteArray> goodFiles[] = {
        {"png", encoded(types::png)},   {"jpeg", encoded(types::jpeg)}, {"heic", encoded(types::heic)},
        {"webp", encoded(types::webp)}, {"tiff", encoded(types::tiff)}, {"gif", test::tinyGif()},
        {"ico", writtenByQt("ico")},    {"bmp", encoded(types::bmp)},
    };
    for (const auto& [name, good] : goodFiles) {
        files.push_back({std::string(name) + "_truncated", good.left(good.size() / 2), false});
        files.push_back({std::string(name) + "_header_only", good.left(12), false});
    }
    // Scrambled data, for formats whose coding notices it (raw BMP rows or a tiny GIF cannot).
    for (const auto& [name, good] : {std::pair{"png", goodFiles[0].second}, std::pair{"jpeg", goodFiles[1].second},
                                     std::pair{"heic", goodFiles[2].second}, std::pair{"webp", goodFiles[3].second}})
        files.push_back({std::string(name) + "_scrambled", scrambled(good, 40), false});
    return files;
}

TEST(ImageSourceBadInput, EveryBadFileIsRefusedWithoutCrashing) {
    for (const BadFile& file : badFiles()) {
        SCOPED_TRACE(file.name);
        const auto source = ImageSource::fromData(file.bytes);
        if (file.refusedAtOpen) {
            EXPECT_FALSE(source);
            continue;
        }
        EXPECT_FALSE(source && source->decodeFirstImage());
    }
}

// Read a row at a time straight from its file, every bad file still fails: refused when opened, or its rows
// ending before the last one.
TEST(ImageSourceBadInput, EveryBadFileFailsThroughThePngRowReader) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bad.png"));
    for (const BadFile& file : badFiles()) {
        SCOPED_TRACE(file.name);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file.bytes);
        out.close();
        const auto reader = images::PngRowReader::open(path, images::PngRowReader::Rows::Rgba8);
        if (!reader)
            continue;
        std::vector<uchar> row(std::size_t(reader->size().width()) * 4);
        int rows = 0;
        while (rows < reader->size().height() && reader->readRow(row.data()))
            ++rows;
        EXPECT_LT(rows, reader->size().height());
    }
}

TEST(ImageSourceBadInput, GoodFixturesOfTheBadFileTableDecode) {
    // The bad files above are cut from these; each must be fine whole, or the table proves nothing.
    for (const QByteArray& good : {encoded(types::png), encoded(types::jpeg), encoded(types::heic),
                                   encoded(types::webp), encoded(types::tiff), test::tinyGif(), writtenByQt("ico"),
                                   encoded(types::bmp), pngClaiming(32, 32), jpegClaiming(40, 30)}) {
        const auto source = ImageSource::fromData(good);
        ASSERT_TRUE(source);
        EXPECT_TRUE(source->decodeFirstImage());
    }
}

// Every refusal says why, naming the file where the file itself is the trouble. A FIFO or a folder named like
// an image is refused at once: opening a FIFO for reading would block the job until some writer appeared.
TEST(ImageSourceBadInput, EveryRefusalSaysWhy) {
    QTemporaryDir folder;
    const auto at = [&](const char* name) { return folder.filePath(QString::fromUtf8(name)); };
    test::writeFile(at("words.png"), "just words\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.png")));
    ASSERT_TRUE(QFile::link(at("nowhere.png"), at("dangling.png")));
    ASSERT_TRUE(QFile::link(at("loop-b.png"), at("loop-a.png")));
    ASSERT_TRUE(QFile::link(at("loop-a.png"), at("loop-b.png")));
    test::writeFile(at("locked.png"), encoded(types::png));
    ASSERT_EQ(::chmod(QFile::encodeName(at("locked.png")).constData(), 0), 0);
    test::writeFile(at("huge.png"), encoded(types::png));
    ASSERT_TRUE(QFile::resize(at("huge.png"), (qint64(5) << 30))); // sparse: nothing of it is on disk
    test::writeFile(at("just-over.png"), encoded(types::png));
    ASSERT_TRUE(QFile::resize(at("just-over.png"), (qint64(4) << 30) + 1));
    test::writeFile(at("vast.png"), pngClaiming(70000, 70000));
    test::writeFile(at("cut.png"), encoded(types::png).left(20));

    const QLocale locale;
    struct Case {
        const char* name;
        QString reason;
    };
    const Case cases[] = {
        {"words.png", L("reason_not_an_image")},
        {"missing.png", L("reason_system").arg(QStringLiteral("missing.png"), QString::fromLocal8Bit(std::strerror(ENOENT)))},
        {"pipe.png", L("reason_is_fifo").arg(QStringLiteral("pipe.png"))},
        {"folder.png", L("reason_is_folder").arg(QStringLiteral("folder.png"))},
        {"dangling.png", L("reason_dangling_link").arg(QStringLiteral("dangling.png"), at("nowhere.png"))},
        {"loop-a.png", L("reason_symlink_loop").arg(QStringLiteral("loop-a.png"))},
        {"locked.png", L("reason_system").arg(QStringLiteral("locked.png"), QString::fromLocal8Bit(std::strerror(EACCES)))},
        // The size and the limit in the same units, to the byte where rounding would show them alike.
        {"huge.png", QStringLiteral("“huge.png” is %1 GB; files larger than %2 GB are not read.")
                         .arg(locale.toString(5.37, 'f', 2), locale.toString(4.29, 'f', 2))},
        {"just-over.png", QStringLiteral("“just-over.png” is %1 bytes; files larger than %2 bytes are not read.")
                              .arg(locale.toString(qint64(4294967297)), locale.toString(qint64(4294967296)))},
        {"vast.png", L("reason_over_pixel_limits").arg(locale.toString(70000), locale.toString(70000),
                                                       locale.toString(65535), locale.toString(268435456))},
        {"cut.png", L("reason_data_ends_early")},
    };
    const test::PermissionsEnforced enforced; // root reads every file otherwise
    for (const Case& c : cases) {
        QString whyNot;
        EXPECT_FALSE(ImageSource::open(at(c.name), &whyNot)) << c.name;
        EXPECT_EQ(whyNot, c.reason) << c.name;
    }

    // A link to a real image still opens.
    test::writeFile(at("real.png"), encoded(types::png));
    ASSERT_TRUE(QFile::link(at("real.png"), at("link.png")));
    EXPECT_TRUE(ImageSource::open(at("link.png")));
}

// Only the start of a file is read until it shows an image: a large file that is none costs a few kilobytes.
TEST(ImageSourceBadInput, ANonImageIsRefusedFromItsFirstBytes) {
    QTemporaryDir folder;
    const QString zeros = folder.filePath(QStringLiteral("zeros.png"));
    test::writeFile(zeros, QByteArray(64 << 20, '\0'));
    qint64 before = userfiles::bytesReadOnThisThread();
    EXPECT_FALSE(ImageSource::open(zeros));
    EXPECT_LE(userfiles::bytesReadOnThisThread() - before, 4096);

    // A real image is read whole, once.
    const QString image = folder.filePath(QStringLiteral("real.png"));
    test::writeFile(image, encoded(types::png));
    before = userfiles::bytesReadOnThisThread();
    EXPECT_TRUE(ImageSource::open(image));
    EXPECT_EQ(userfiles::bytesReadOnThisThread() - before, QFileInfo(image).size());
}

} // namespace
} // namespace kv
