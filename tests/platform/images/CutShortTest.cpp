// SPDX-License-Identifier: MIT
// Files cut short, told from their structure: the GIF and BMP readers fill what is missing in silently, so the
// reader refuses such files itself, while files that merely end differently (no GIF trailer, bytes after the
// image, an animation's later frames) read as before.
#include "platform/images/CutShort.h"
#include "ImageFixtures.h"
#include "platform/Localization.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "support/RareImages.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QImage asRgb(const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray icoOf(const QImage &picture) {
    const QByteArray png = *encodeImage(picture, types::png, EncodeOptions{});
    QByteArray ico("\0\0\1\0\1\0", 6);
    ico.append(char(picture.width()));
    ico.append(char(picture.height()));
    ico.append(QByteArray("\0\0\1\0\x20\0", 6));
    char number[4];
    qToLittleEndian<quint32>(quint32(png.size()), number);
    ico.append(number, 4);
    qToLittleEndian<quint32>(22, number);
    ico.append(number, 4);
    return ico + png;
}

TEST(CutShort, FilesOfEveryKindCutShortAreToldFromWholeOnes) {
    const QImage picture = test::makePicture(96, 64);
    const QImage indexed = test::indexedPicture(96, 64, 200);
    const auto encoded = [&](const QString &type) { return *encodeImage(picture, type, EncodeOptions{}); };
    struct Case {
        const char *kind;
        QString type;
        QByteArray whole;
        qsizetype header; // the bytes before the image data
    };
    const QByteArray png = encoded(types::png);
    const QByteArray jpeg = encoded(types::jpeg);
    const QByteArray webp = encoded(types::webp);
    const QByteArray heic = encoded(types::heic);
    const QByteArray tiff = encoded(types::tiff);
    const QByteArray bmp = encoded(types::bmp);
    const QByteArray gif = test::gifOf(picture);
    const QByteArray rle8 = test::runLengthBmpOf(indexed, 8);
    const QByteArray rle4 = test::runLengthBmpOf(test::indexedPicture(96, 64, 16), 4);
    const QByteArray ico = icoOf(test::makePicture(32, 32));
    const Case cases[] = {
        {"PNG", types::png, png, png.indexOf("IDAT") - 4},
        {"JPEG", types::jpeg, jpeg,
         jpeg.indexOf("\xFF\xDA") + 2 + qFromBigEndian<quint16>(jpeg.constData() + jpeg.indexOf("\xFF\xDA") + 2)},
        {"WebP", types::webp, webp, 20},
        {"HEIC", types::heic, heic, heic.indexOf("mdat") + 4},
        {"TIFF", types::tiff, tiff, 8},
        {"BMP", types::bmp, bmp, 54},
        {"GIF", types::gif, gif, 13 + 768},
        {"RLE8 BMP", types::bmp, rle8, 54 + 1024},
        {"RLE4 BMP", types::bmp, rle4, 54 + 64},
        {"ICO", types::ico, ico, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_FALSE(c.whole.isEmpty());
        EXPECT_FALSE(images::endsEarly(c.whole, c.type));
        EXPECT_TRUE(images::endsEarly(c.whole.left(c.whole.size() / 2), c.type)) << "half";
        EXPECT_TRUE(images::endsEarly(c.whole.left(c.header), c.type)) << "header only";
        // Bytes of something else after the image, and a cut that a download leaves padded with zeros.
        EXPECT_FALSE(images::endsEarly(c.whole + QByteArray(300, '\x5A'), c.type)) << "trailing bytes";
        const QByteArray padded =
            c.whole.left(c.whole.size() / 2) + QByteArray(c.whole.size() - c.whole.size() / 2, '\0');
        if (c.type == types::gif) { // a reader would draw it; zeros are no end in a GIF's codes
            EXPECT_TRUE(images::endsEarly(padded, c.type)) << "padded with zeros";
        }
    }
}

// Only the first image is read: a GIF without its trailer, or an animation cut after its first frame, is
// whole; one whose first image's codes stop short, at the end of the file or at zeros, is not. A first image
// whose codes mark their own end early is the encoder's choice and is read as browsers read it.
TEST(CutShort, AGifIsJudgedByItsFirstImage) {
    const QImage picture = test::makePicture(60, 40);
    const QByteArray whole = test::gifOf(picture);
    const QByteArray animation = test::gifOf(picture, {3, true, true});
    const QByteArray withoutEndCodes = test::gifOf(picture, {1, false, true});
    const qsizetype secondFrame = animation.indexOf(QByteArray("\x21\xF9\x04", 3), whole.size() - 10);
    ASSERT_GT(secondFrame, 0);
    const struct {
        const char *what;
        QByteArray bytes;
        bool whole;
    } cases[] = {
        {"whole", whole, true},
        {"no trailer", whole.chopped(1), true},
        {"no trailer, no end code", withoutEndCodes.chopped(1), true},
        {"animation", animation, true},
        {"animation cut in its second frame", animation.left(secondFrame + 40), true},
        {"animation cut in its first frame", animation.left(secondFrame / 2), false},
        {"cut a few codes before its data ends", whole.chopped(12), false},
        {"without its last code", withoutEndCodes.chopped(4), false},
        {"header and colours only", whole.left(13 + 768), false},
        {"signature only", whole.left(6), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(images::endsEarly(c.bytes, types::gif), !c.whole) << c.what;
}

// A run-length BMP is whole once its codes reach past its last pixel, with or without the closing codes.
TEST(CutShort, ARunLengthBmpIsJudgedByItsLastPixel) {
    for (const int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        const QByteArray whole = test::runLengthBmpOf(test::indexedPicture(50, 30, bits == 4 ? 16 : 256), bits);
        EXPECT_FALSE(images::endsEarly(whole, types::bmp));
        EXPECT_FALSE(images::endsEarly(whole.chopped(1), types::bmp)) << "half the end-of-bitmap code";
        EXPECT_FALSE(images::endsEarly(whole.chopped(4), types::bmp)) << "without the closing codes";
        EXPECT_TRUE(images::endsEarly(whole.chopped(6), types::bmp)) << "without the last row's last code";
        EXPECT_TRUE(images::endsEarly(whole.left(whole.size() - 200), types::bmp));
    }
}

// The reader refuses what its GIF, BMP and ICO readers would fill in, naming the cut; whole files of those
// kinds read into their pictures.
TEST(CutShort, TheReaderRefusesCutFilesItWouldFillIn) {
    const QImage picture = test::makePicture(80, 50);
    const QImage indexed = test::indexedPicture(80, 50, 200);
    const QImage icon = test::makePicture(32, 32);
    const QByteArray plainBmp = *encodeImage(picture, types::bmp, EncodeOptions{});
    const struct {
        const char *kind;
        QByteArray whole;
        QImage expected;
    } cases[] = {
        {"GIF", test::gifOf(indexed), asRgb(indexed)},
        {"RLE8 BMP", test::runLengthBmpOf(indexed, 8), asRgb(indexed)},
        {"RLE4 BMP", test::runLengthBmpOf(test::indexedPicture(80, 50, 16), 4),
         asRgb(test::indexedPicture(80, 50, 16))},
        {"BMP", plainBmp, asRgb(picture)},
        {"ICO", icoOf(icon), asRgb(icon)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const test::ImageRead whole = test::readImage(c.whole);
        ASSERT_TRUE(whole.image) << whole.whyNot.toStdString();
        EXPECT_EQ(test::maxChannelDifference(asRgb(*whole.image), c.expected), 0);
        for (const qsizetype length : {c.whole.size() / 2, c.whole.size() * 9 / 10}) {
            const test::ImageRead cut = test::readImage(c.whole.left(length));
            EXPECT_FALSE(cut.image) << length;
            EXPECT_EQ(cut.whyNot, ImageSource::dataEndsEarlyReason()) << length;
        }
    }
}

// Other readers fail on a cut file themselves; the reason given then says the file is cut short rather than
// damaged, and a file damaged inside keeps saying so.
TEST(CutShort, AFailedDecodeTellsACutFromDamage) {
    const QImage picture = test::makePicture(96, 64);
    for (const QString &type : {types::png, types::jpeg, types::webp, types::heic}) {
        SCOPED_TRACE(type.toStdString());
        const QByteArray whole = *encodeImage(picture, type, EncodeOptions{});
        // Refused as it is opened (libheif reads the whole structure first), or as it is decoded.
        QString whyNot;
        const std::optional<ImageSource> cut = ImageSource::fromData(whole.left(whole.size() * 3 / 4), &whyNot);
        if (cut) {
            EXPECT_FALSE(cut->decodeFirstImage());
            whyNot = cut->whyNotDecoded();
        }
        EXPECT_EQ(whyNot, ImageSource::dataEndsEarlyReason());
    }
    QByteArray png = *encodeImage(picture, types::png, EncodeOptions{});
    const qsizetype data = png.indexOf("IDAT") + 40;
    png[data] = char(~png[data]);
    const std::optional<ImageSource> damaged = ImageSource::fromData(png);
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(damaged->decodeFirstImage());
    EXPECT_EQ(damaged->whyNotDecoded(), ImageSource::damagedDataReason());
}

// A 16-bit CMYK TIFF reads as the same picture stored at 8 bits does, the samples interleaved or in planes,
// in strips or in tiles that overhang the picture's edges, with or without alpha.
TEST(DeepCmykTiff, ReadsAsTheEightBitFileDoes) {
    QImage picture = test::makePicture(40, 30, test::Fill::Alpha).convertToFormat(QImage::Format_ARGB32);
    for (const bool alpha : {false, true}) {
        const QByteArray eight = test::cmykTiffOf(picture, 8, alpha);
        const std::optional<ImageSource> eightSource = ImageSource::fromData(eight);
        ASSERT_TRUE(eightSource);
        const std::optional<QImage> expected = eightSource->decodeFirstImage();
        ASSERT_TRUE(expected);
        // The naive separation comes back within rounding.
        const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
        EXPECT_LE(test::maxChannelDifference(asRgb(*expected), opaque), 2);
        struct Layout {
            bool planes;
            bool tiled;
        };
        for (const auto &[planes, tiled] : {Layout{false, false}, Layout{true, false}, Layout{false, true}, Layout{true, true}}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << ", planes " << planes << ", tiled " << tiled);
            const std::optional<ImageSource> deep =
                ImageSource::fromData(test::cmykTiffOf(picture, 16, alpha, planes, tiled));
            ASSERT_TRUE(deep);
            EXPECT_EQ(deep->properties().pixelSize, picture.size());
            const std::optional<QImage> read = deep->decodeFirstImage();
            ASSERT_TRUE(read);
            EXPECT_EQ(test::maxChannelDifference(asRgb(*read), asRgb(*expected)), 0);
            if (alpha) {
                EXPECT_TRUE(read->hasAlphaChannel());
                EXPECT_EQ(qAlpha(read->pixel(picture.width() - 1, 0)), 0);
                EXPECT_EQ(qAlpha(read->pixel(picture.width() - 1, picture.height() - 1)), 128);
            }
        }
    }
}

} // namespace
