// SPDX-License-Identifier: MIT
#include "ImageFixtures.h"

#include "platform/UserFiles.h"
#include "platform/images/ImageSource.h"
#include "platform/images/PngMetadata.h"
#include "platform/images/PngReader.h"
#include "support/ExifFixtures.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace kv {
namespace {

using images::PngRowReader;

QImage pictureOf(QImage::Format format) {
    QImage picture = test::makePicture(37, 23, format == QImage::Format_ARGB32 ? test::Fill::Alpha : test::Fill::Opaque);
    if (format == QImage::Format_Indexed8) {
        QImage palette = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        QList<QRgb> colours = palette.colorTable();
        colours[0] = qRgba(0, 0, 0, 0); // a transparent entry: a tRNS chunk
        palette.setColorTable(colours);
        return palette;
    }
    return picture.convertToFormat(format);
}

class PngReaderTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes) const {
        const QString path = dir.filePath("picture.png");
        test::writeFile(path, bytes);
        return path;
    }
    // Every row the reader hands out, as one image of its layout; null when it stops short.
    static QImage readAll(PngRowReader& reader) {
        const QImage::Format format = reader.channels() == 1   ? QImage::Format_Grayscale8
                                      : reader.channels() == 3 ? QImage::Format_RGB888
                                                               : QImage::Format_RGBA8888;
        QImage rows(reader.size(), format);
        for (int y = 0; y < rows.height(); ++y) {
            if (!reader.readRow(rows.scanLine(y)))
                return QImage();
        }
        return rows;
    }

    QTemporaryDir dir;
};

// The rows of every kind of PNG are the whole decode's pixels, in each layout the reader offers.
TEST_F(PngReaderTest, RowsAreTheWholeDecodesPixels) {
    const struct {
        const char* name;
        QImage::Format format;
        int fewest; // channels of the narrowest rows
    } kinds[] = {
        {"rgb", QImage::Format_RGB32, 3},          {"rgba", QImage::Format_ARGB32, 4},
        {"gray", QImage::Format_Grayscale8, 1},    {"palette with transparency", QImage::Format_Indexed8, 4},
        {"16-bit rgb", QImage::Format_RGBX64, 3},  {"16-bit gray", QImage::Format_Grayscale16, 1},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QByteArray png = test::pngOf(pictureOf(kind.format));
        const std::optional<ImageSource> source = ImageSource::fromData(png);
        ASSERT_TRUE(source);
        const std::optional<QImage> whole = source->decodeFirstImage();
        ASSERT_TRUE(whole);
        const QString path = write(png);
        // 16-bit samples are cut to 8 in rows; the whole decode keeps them, so compare at 8 bits either way.
        const QImage straight = whole->convertToFormat(QImage::Format_RGBA8888);

        const std::unique_ptr<PngRowReader> rgba = PngRowReader::open(path, PngRowReader::Rows::Rgba8);
        ASSERT_TRUE(rgba);
        EXPECT_EQ(rgba->channels(), 4);
        EXPECT_LE(test::maxChannelDifference(readAll(*rgba), straight), 1);

        const std::unique_ptr<PngRowReader> fewest = PngRowReader::open(path, PngRowReader::Rows::Fewest);
        ASSERT_TRUE(fewest);
        EXPECT_EQ(fewest->channels(), kind.fewest);
        EXPECT_LE(test::maxChannelDifference(readAll(*fewest), straight), 1);

        QImage onWhite(whole->size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter(&onWhite).drawImage(0, 0, whole->convertToFormat(QImage::Format_RGBA8888));
        const std::unique_ptr<PngRowReader> flat = PngRowReader::open(path, PngRowReader::Rows::FlatOnWhite);
        ASSERT_TRUE(flat);
        EXPECT_EQ(flat->channels(), kind.fewest == 1 ? 1 : 3);
        EXPECT_LE(test::maxChannelDifference(readAll(*flat), onWhite), 1);
        EXPECT_FALSE(flat->readRow(std::vector<uchar>(std::size_t(whole->width()) * 4).data())) << "past the end";
    }
}

// Premultiplied rows are the whole decode converted by Qt, bit for bit: 16-bit samples are premultiplied
// before they are cut to 8, as Qt does with the whole picture.
TEST_F(PngReaderTest, PremultipliedRowsAreTheWholeDecodeConverted) {
    QImage deep(53, 17, QImage::Format_RGBA64);
    for (int y = 0; y < deep.height(); ++y) {
        for (int x = 0; x < deep.width(); ++x)
            deep.setPixelColor(x, y, QColor::fromRgba64(quint16(x * 1201 + y * 7), quint16(65535 - x * y * 71),
                                                        quint16(y * 3853), quint16(x * 1237 + y * 5 + 3)));
    }
    const struct {
        const char* name;
        QImage picture;
    } kinds[] = {
        {"16-bit rgba", deep},
        {"16-bit rgb", deep.convertToFormat(QImage::Format_RGBX64)},
        {"16-bit gray", deep.convertToFormat(QImage::Format_Grayscale16)},
        {"rgba", pictureOf(QImage::Format_ARGB32)},
        {"palette with transparency", pictureOf(QImage::Format_Indexed8)},
        {"rgb", pictureOf(QImage::Format_RGB32)},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QByteArray png = test::pngOf(kind.picture);
        const std::optional<QImage> whole = images::decodePng(png);
        ASSERT_TRUE(whole);
        const QImage expected = whole->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        const std::unique_ptr<PngRowReader> reader =
            PngRowReader::open(write(png), PngRowReader::Rows::PremultipliedRgba8);
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->channels(), 4);
        std::vector<uchar> row(std::size_t(expected.width()) * 4);
        for (int y = 0; y < expected.height(); ++y) {
            ASSERT_TRUE(reader->readRow(row.data()));
            ASSERT_TRUE(std::equal(row.begin(), row.end(), expected.constScanLine(y))) << "row " << y;
        }
    }
}

// Interlaced rows arrive in passes: such a file is decoded whole, never handed out a row at a time. Pictures
// one to three pixels high, whose last pass may be empty, decode as well.
TEST_F(PngReaderTest, InterlacedFilesAreOnlyDecodedWhole) {
    for (const QSize size : {QSize(41, 29), QSize(7, 1), QSize(1, 1), QSize(9, 2), QSize(3, 3), QSize(1, 3)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        const QImage picture = test::makePicture(size.width(), size.height());
        const QByteArray png = test::pngByLibpng(picture, true);
        EXPECT_FALSE(PngRowReader::open(write(png), PngRowReader::Rows::Rgba8));
        const std::optional<QImage> whole = images::decodePng(png);
        ASSERT_TRUE(whole);
        EXPECT_EQ(test::maxChannelDifference(*whole, picture), 0);
        EXPECT_FALSE(images::decodePng(png.left(png.size() - 20))) << "cut inside its pixels";
    }
}

// Chunks no reader needs for the pixels are passed over, as other readers of the format pass over them: a
// profile longer than any real one, text chunks past the first thousand. The picture is read all the same,
// whole and a row at a time, and the facts say what was left unread.
TEST_F(PngReaderTest, OversizedAndCountlessChunksArePassedOver) {
    const QImage picture = test::makePicture(12, 6);
    QList<std::pair<QByteArray, QByteArray>> flood{{"gAMA", test::gammaChunk(0.45455)}};
    for (int i = 0; i < 5000; ++i)
        flood.append({"tEXt", QByteArray("Comment\0", 8) + QByteArray::number(i)});
    flood.append({"pHYs", QByteArray("\x00\x00\x0e\xc4\x00\x00\x0e\xc4\x01", 9)});
    QByteArray huge("big\0\0", 5);
    huge.append(QByteArray((32 << 20) + 1, '\x11'));
    const struct {
        const char* name;
        QByteArray png;
        const char* passedOver; // words the facts give; empty when nothing was passed over
    } cases[] = {
        {"text flood", test::pngWithChunks(picture, flood), "4000 ancillary chunk(s) past the first 1000"},
        {"oversized profile", test::pngWithChunks(picture, {{"iCCP", huge}}), "1 chunk(s) over"},
        {"ordinary", test::pngWithChunks(picture, {{"tEXt", QByteArray("Title\0Sunset", 12)}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<images::PngFacts> facts = images::pngFacts(c.png);
        ASSERT_TRUE(facts);
        if (*c.passedOver)
            EXPECT_TRUE(facts->passedOver.contains(QLatin1String(c.passedOver))) << facts->passedOver.toStdString();
        else
            EXPECT_TRUE(facts->passedOver.isEmpty());
        const std::optional<QImage> whole = images::decodePng(c.png);
        ASSERT_TRUE(whole);
        EXPECT_EQ(test::maxChannelDifference(*whole, picture), 0);
        const QString path = write(c.png);
        const std::unique_ptr<PngRowReader> reader = PngRowReader::open(path, PngRowReader::Rows::Rgba8);
        ASSERT_TRUE(reader);
        EXPECT_EQ(test::maxChannelDifference(readAll(*reader), picture), 0);
        // Opened as any image, what is passed over is not even read: a few kilobytes of a 32 MB file.
        const qint64 before = userfiles::bytesReadOnThisThread();
        const std::optional<ImageSource> source = ImageSource::open(path);
        ASSERT_TRUE(source);
        if (c.png.size() > (32 << 20)) {
            EXPECT_LT(userfiles::bytesReadOnThisThread() - before, 1 << 20);
        }
        const std::optional<QImage> opened = source->decodeFirstImage();
        ASSERT_TRUE(opened);
        EXPECT_EQ(test::maxChannelDifference(*opened, picture), 0);
        EXPECT_EQ(source->properties().passedOver, facts->passedOver);
    }
    // Colour chunks count whatever came before them.
    const std::optional<images::PngFacts> flooded = images::pngFacts(test::pngWithChunks(picture, flood));
    ASSERT_TRUE(flooded);
    EXPECT_EQ(flooded->dotsPerMeter, QSize(3780, 3780));
    EXPECT_EQ(flooded->colourSpace, QColorSpace(QColorSpace::SRgb));
}

// The orientation in an eXIf chunk and the profile in an iCCP chunk are found whatever comes before them: chunks
// the metadata library stops at (empty or damaged text, an empty profile) and chunks past the first thousand.
// The picture reads upright and in its colours, whole and through the facts the row reader works by.
TEST_F(PngReaderTest, OrientationAndProfileAreFoundWhateverComesBeforeThem) {
    const QImage stored = test::makePicture(64, 32);
    const QImage upright = stored.transformed(QTransform().rotate(90)); // what orientation 6 shows
    const QByteArray turned = test::exifBlockWith({{"Exif.Image.Orientation", "6"}});
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    // Its name, the compression method, and a zlib stream (Qt's length before it left out).
    const QByteArray profileChunk = QByteArray("P3\0\0", 4) + qCompress(icc).mid(4);
    using Chunks = QList<std::pair<QByteArray, QByteArray>>;
    Chunks thousandAndOne;
    for (int i = 0; i < 1001; ++i)
        thousandAndOne.append({"tEXt", QByteArray("Comment\0", 8) + QByteArray::number(i)});
    const Chunks emptyText{{"tEXt", {}}};
    const Chunks textWithoutKeyword{{"tEXt", "no keyword"}};
    const Chunks emptyProfile{{"iCCP", {}}};
    const struct {
        const char* name;
        Chunks before;
        bool profile; // the iCCP chunk comes after them, else the eXIf chunk
    } cases[] = {
        {"empty text before eXIf", emptyText, false},
        {"text without a keyword before eXIf", textWithoutKeyword, false},
        {"empty profile before eXIf", emptyProfile, false},
        {"1,001 text chunks before eXIf", thousandAndOne, false},
        {"empty text before iCCP", emptyText, true},
        {"1,001 text chunks before iCCP", thousandAndOne, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<QByteArray, QByteArray> found =
            c.profile ? std::pair{QByteArray("iCCP"), profileChunk} : std::pair{QByteArray("eXIf"), turned};
        const QByteArray png = test::pngWithChunks(stored, c.before + Chunks{found});
        const QString path = write(png);
        const std::optional<ImageSource> source = ImageSource::open(path);
        ASSERT_TRUE(source);
        const std::unique_ptr<PngRowReader> rows = PngRowReader::open(path, PngRowReader::Rows::Rgba8);
        ASSERT_TRUE(rows);
        const images::MetadataReading streamed = images::readPngMetadata(rows->facts());
        const std::optional<QImage> image = source->decodeFirstImage();
        ASSERT_TRUE(image);
        if (c.profile) {
            EXPECT_EQ(source->properties().iccProfile, icc);
            EXPECT_EQ(streamed.iccProfile, icc);
            EXPECT_EQ(image->colorSpace(), QColorSpace(QColorSpace::DisplayP3));
            EXPECT_EQ(test::maxChannelDifference(*image, stored), 0);
        } else {
            EXPECT_EQ(source->properties().orientation, 6);
            EXPECT_EQ(streamed.orientation, 6);
            EXPECT_EQ(source->properties().metadata.tiff.value("Orientation"), 6);
            EXPECT_EQ(test::maxChannelDifference(*image, upright), 0);
        }
    }
}

// An eXIf chunk written with the header of a JPEG's EXIF segment before its block still turns the picture.
TEST_F(PngReaderTest, AnExifChunkWithASegmentHeaderIsRead) {
    const QByteArray block = test::exifBlockWith({{"Exif.Image.Orientation", "8"}});
    const QByteArray png = test::pngWithChunks(test::makePicture(6, 4), {{"eXIf", QByteArray("Exif\0\0", 6) + block}});
    const std::optional<ImageSource> source = ImageSource::fromData(png);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->properties().orientation, 8);
    EXPECT_EQ(source->decodeFirstImage().value_or(QImage()).size(), QSize(4, 6));
}

// EXIF kept as hex in a text chunk is read whatever comes before it, when no eXIf chunk gives any: plain,
// compressed or international text, under either keyword programs use, with or without the header of a JPEG's
// EXIF segment. Text that does not hold what its length says, or is no hex, gives none.
TEST_F(PngReaderTest, ExifKeptAsHexTextIsReadWhateverComesBeforeIt) {
    const QByteArray block = test::exifBlockWith({{"Exif.Image.Orientation", "6"}, {"Exif.Image.Make", "Kestrel"}});
    const QByteArray segment = QByteArray("Exif\0\0", 6) + block;
    const QByteArray exifKeyword("Raw profile type exif");
    const QByteArray app1Keyword("Raw profile type APP1");
    using Chunks = QList<std::pair<QByteArray, QByteArray>>;
    const auto raw = [&](const QByteArray& type, const QByteArray& bytes, bool compressed = true) {
        return Chunks{{type, test::rawProfileChunk(type, exifKeyword, bytes, compressed)}};
    };
    Chunks thousandAndOne;
    for (int i = 0; i < 1001; ++i)
        thousandAndOne.append({"tEXt", QByteArray("Comment\0", 8) + QByteArray::number(i)});
    QByteArray cutShort = test::rawProfileChunk("tEXt", exifKeyword, segment);
    cutShort.chop(40);
    QByteArray notHex = test::rawProfileChunk("tEXt", exifKeyword, segment);
    notHex[notHex.size() - 10] = 'x';
    const Chunks emptyText{{"tEXt", {}}};
    const struct {
        const char* name;
        Chunks chunks;
        int orientation;
    } cases[] = {
        {"zTXt", emptyText + raw("zTXt", segment), 6},
        {"tEXt", emptyText + raw("tEXt", segment), 6},
        {"compressed iTXt", emptyText + raw("iTXt", segment), 6},
        {"plain iTXt", emptyText + raw("iTXt", segment, false), 6},
        {"the APP1 keyword", emptyText + Chunks{{"zTXt", test::rawProfileChunk("zTXt", app1Keyword, segment)}}, 6},
        {"no segment header", emptyText + raw("zTXt", block), 6},
        {"after 1,001 text chunks", thousandAndOne + raw("zTXt", segment), 6},
        {"after the pixels", emptyText, 6}, // the chunk follows the image data (below)
        {"beside an eXIf chunk", emptyText + raw("zTXt", segment)
                                     + Chunks{{"eXIf", test::exifBlockWith({{"Exif.Image.Orientation", "3"}})}}, 3},
        {"cut short", emptyText + Chunks{{"tEXt", cutShort}}, 1},
        {"not hex", emptyText + Chunks{{"tEXt", notHex}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray png = test::pngWithChunks(test::makePicture(6, 4), c.chunks);
        if (QByteArrayView(c.name) == "after the pixels") {
            const QByteArray chunk = test::pngWithChunks(test::makePicture(1, 1), raw("zTXt", segment));
            const qsizetype start = chunk.indexOf("zTXt") - 4;
            const qsizetype end = chunk.indexOf("IDAT") - 4;
            png.insert(png.size() - 12, chunk.mid(start, end - start)); // before IEND
        }
        const QString path = write(png);
        const std::optional<ImageSource> source = ImageSource::open(path);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->properties().orientation, c.orientation);
        const std::unique_ptr<PngRowReader> rows = PngRowReader::open(path, PngRowReader::Rows::Rgba8);
        ASSERT_TRUE(rows);
        EXPECT_EQ(images::readPngMetadata(rows->facts()).orientation, c.orientation);
        if (c.orientation == 6) {
            EXPECT_EQ(source->properties().metadata.tiff.value("Make").toString(), QStringLiteral("Kestrel"));
        }
    }
}

// A damaged file's chunk type can be any four bytes: the line that says what was passed over shows each byte
// that is not ASCII as "\xHH", never as the character it spells in Latin-1 or UTF-8.
TEST_F(PngReaderTest, ADamagedChunkTypeIsLoggedAsItsBytes) {
    const struct {
        const char* name;
        QByteArray type;
        const char* shown;
    } cases[] = {
        {"a checksum read as a type", QByteArray("\xae\x42\x60\x82", 4), "the largest \\xaeB`\\x82, "},
        {"bytes that spell UTF-8", QByteArray("\xe2\x82\xac" "A", 4), "the largest \\xe2\\x82\\xacA, "},
        {"a control byte", QByteArray("a\x1b" "BC", 4), "the largest a\\x1bBC, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A header claiming a chunk of almost 2 GB where the end chunk should be: the file ends inside it.
        QByteArray png = test::pngOf(test::makePicture(8, 4));
        QByteArray header(8, '\0');
        qToBigEndian(quint32(0x7ffffff0), header.data());
        header.replace(4, 4, c.type);
        png.replace(png.size() - 12, 12, header);
        const QString path = write(png);

        QTemporaryFile capture;
        ASSERT_TRUE(capture.open());
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        ASSERT_GE(::dup2(capture.handle(), STDOUT_FILENO), 0);
        const std::optional<ImageSource> source = ImageSource::open(path);
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ASSERT_TRUE(source) << "the picture is whole before the damage";
        capture.seek(0);
        const QByteArray logged = capture.readAll();
        EXPECT_TRUE(logged.contains(c.shown)) << logged.toStdString();
        EXPECT_TRUE(std::all_of(logged.begin(), logged.end(), [](char b) { return uchar(b) < 0x80; }))
            << "the bytes, or a Latin-1 reading of them, written out as they are";
    }
}

// A file whose data ends early, or is damaged in the middle, ends its rows with false, never with made-up ones.
TEST_F(PngReaderTest, DamagedDataEndsTheRows) {
    QImage noise(300, 200, QImage::Format_RGB32); // coded in many chunks of image data
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y * 31) % 253, (x + y * 17) % 255));
    }
    const QByteArray png = test::pngOf(noise);
    QByteArray scrambled = png;
    for (qsizetype i = scrambled.size() / 2; i < scrambled.size() * 3 / 4; ++i)
        scrambled[i] = char(scrambled.at(i) ^ 0x5A);
    for (const QByteArray& damaged : {png.left(png.size() * 2 / 3), scrambled}) {
        const std::unique_ptr<PngRowReader> reader = PngRowReader::open(write(damaged), PngRowReader::Rows::Rgba8);
        ASSERT_TRUE(reader || damaged == scrambled) << "the file is whole up to its cut"; // scrambled chunk
        if (!reader)                                                                       // lengths: refused
            continue;
        std::vector<uchar> row(300 * 4);
        int rows = 0;
        while (rows <= 200 && reader->readRow(row.data()))
            ++rows;
        EXPECT_LT(rows, 200);
        EXPECT_FALSE(images::decodePng(damaged));
    }
    EXPECT_FALSE(PngRowReader::open(dir.filePath("missing.png"), PngRowReader::Rows::Rgba8));
    EXPECT_FALSE(PngRowReader::open(write("just text, no picture"), PngRowReader::Rows::Rgba8));
}

// What a file says beside its pixels: its colour statement and resolution, and every chunk but the pixels for
// the metadata reader.
TEST_F(PngReaderTest, FactsComeFromTheChunksAlone) {
    const QByteArray png = test::pngWithChunks(test::makePicture(16, 8),
                                               {{"gAMA", test::gammaChunk(0.45455)},
                                                {"pHYs", QByteArray("\x00\x00\x0e\xc4\x00\x00\x0e\xc4\x01", 9)},
                                                {"tEXt", QByteArray("Title\0Sunset", 12)}});
    const std::optional<images::PngFacts> facts = images::pngFacts(png);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->size, QSize(16, 8));
    EXPECT_FALSE(facts->hasAlpha);
    EXPECT_EQ(facts->colourSpace, QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(facts->dotsPerMeter, QSize(3780, 3780));
    EXPECT_TRUE(facts->withoutPixels.contains("tEXtTitle"));
    EXPECT_FALSE(facts->withoutPixels.contains("IDAT"));
    EXPECT_TRUE(facts->withoutPixels.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)));
    EXPECT_FALSE(images::pngFacts(png.left(40))) << "cut before its pixels";
}

// An animated PNG holds the frames its animation control counts, and its default image besides when that is not
// one of them; the image data the readers decode is that default image.
TEST_F(PngReaderTest, AnAnimationCountsItsFramesAndDecodesToItsDefaultImage) {
    const QImage red = test::makePicture(12, 10).convertToFormat(QImage::Format_RGB888);
    const QImage other = red.mirrored(true, true);
    // Announced only after the image data: readers take the file for a still. (A one-frame animation's control
    // chunks, 20 and 38 bytes after the header, with the animation control moved behind the image data.)
    QByteArray lateControl = test::animatedPng({red});
    const QByteArray control = lateControl.mid(33, 20);
    ASSERT_EQ(control.mid(4, 4), "acTL");
    lateControl.remove(33, 20 + 38);
    lateControl.insert(lateControl.size() - 12, control);
    const struct {
        const char* name;
        QByteArray file;
        int frames;
    } cases[] = {
        {"a still", test::pngWithChunks(red, {}), 1},
        {"three frames, the first the default image", test::animatedPng({red, other, red}), 3},
        {"two frames behind a default image of its own", test::animatedPng({red, other, other}, false), 3},
        {"one frame, the default image", test::animatedPng({red}), 1},
        {"a default image and one frame", test::animatedPng({red, other}, false), 2},
        {"an animation control after the image data", lateControl, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<images::PngFacts> facts = images::pngFacts(c.file);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->frameCount, c.frames);
        const std::optional<ImageSource> source = ImageSource::fromData(c.file);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->properties().frameCount, c.frames);
        EXPECT_EQ(source->decodeFirstImage().value_or(QImage()).convertToFormat(QImage::Format_RGB888), red);
        std::unique_ptr<PngRowReader> rows = PngRowReader::open(write(c.file), PngRowReader::Rows::Fewest);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->facts().frameCount, c.frames);
        EXPECT_EQ(readAll(*rows), red);
    }
}

} // namespace
} // namespace kv
