// SPDX-License-Identifier: MIT
// When no compressed file comes out smaller, the original is kept: its picture data byte for byte, upright, in
// its colours, and without the metadata a compressed file would not carry.
#include "../jpeg/JpegFixtures.h"
#include "engine/Errors.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/compression/StrippedOriginal.h"
#include "engine/conversion/PngChunks.h"
#include "platform/ChildProcess.h"
#include "platform/Localization.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"
#include "support/ExifFixtures.h"
#include "support/FakeTools.h"
#include "support/HandMadeTiff.h"
#include "support/ImageBytes.h"
#include "support/RareImages.h"
#include "support/TestFiles.h"

#include <QColorSpace>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using kv::CompressionSettings;
using kv::ImageCompressionService;
using namespace kv::test;
namespace types = kv::types;

namespace {

// Written into every kind of metadata of the fixtures: none of it may be found in what is kept.
const QByteArray secret("Kestrovane-Secret-7731");

// Detail that a higher quality keeps at a cost: coded again above the quality it was made at, it grows.
QImage detailedPicture(int width = 96, int height = 64) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = int(state >> 24) % 64;
            image.setPixel(x, y, qRgb((x * 255 / width + noise) % 256, (y * 255 / height + noise / 2) % 256,
                                      ((x + y) * 3 + noise) % 256));
        }
    }
    return image;
}

const QByteArray& adobeProfile() {
    static const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    return icc;
}

const ExifTags privateTags{
    {"Exif.Image.Artist", secret.toStdString()},
    {"Exif.GPSInfo.GPSLatitudeRef", "N"},
    {"Exif.GPSInfo.GPSLatitude", "48/1 30/1 0/1"},
    {"Exif.GPSInfo.GPSLongitudeRef", "E"},
    {"Exif.GPSInfo.GPSLongitude", "9/1 3/1 0/1"},
};

ExifTags withOrientation(ExifTags tags, int orientation) {
    tags["Exif.Image.Orientation"] = std::to_string(orientation);
    return tags;
}

QByteArray withXmpAndText(const QByteArray& file) {
    return withXmpAndComment(file, {{"Xmp.dc.creator", secret.toStdString()}}, secret.toStdString());
}

// A photo made at quality 40 and turned (orientation 6), with a colour profile, a GPS position, an artist, XMP
// and a comment; progressive, with another comment between its scans and a picture appended after its end.
QByteArray privateJpeg(int width = 96, int height = 64) {
    JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.quality = 40;
    fixture.progressive = true;
    fixture.icc = adobeProfile();
    const QImage picture = detailedPicture(width, height);
    fixture.sample = [picture](int x, int y, int c) {
        const QRgb pixel = picture.pixel(x, y);
        return c == 0 ? qRed(pixel) : c == 1 ? qGreen(pixel) : qBlue(pixel);
    };
    QByteArray jpeg = withXmpAndText(withExifTags(makeJpeg(fixture), withOrientation(privateTags, 6)));
    const qsizetype secondScan = jpeg.indexOf("\xFF\xDA", jpeg.indexOf("\xFF\xDA") + 2);
    QByteArray comment("\xFF\xFE\0\0", 4);
    qToBigEndian(quint16(2 + secret.size()), comment.data() + 2);
    jpeg.insert(secondScan, comment + secret);
    return jpeg + QByteArray("\xFF\xD8\xFF\xFE\0\x18", 6) + secret + QByteArray("\xFF\xD9", 2);
}

// A PNG with a colour profile, an eXIf chunk turned and placed, XMP and a comment in text chunks, a time chunk
// and a private chunk, and text after its pixels.
QByteArray privatePng() {
    QImage image = detailedPicture();
    image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QByteArray png = *kv::png::withMetadata(pngOf(image), exifBlockWith(withOrientation(privateTags, 6)), {});
    png = withXmpAndText(png);
    QByteArray time(7, '\0');
    qToBigEndian(quint16(2024), time.data());
    png.insert(png.indexOf("IDAT") - 4, kv::png::chunk("tIME", time) + kv::png::chunk("prVt", secret));
    png.insert(png.size() - 12, kv::png::chunk("tEXt", "Author" + QByteArray(1, '\0') + secret));
    return png;
}

QByteArray privateWebP() {
    const QByteArray webp = *kv::WebPCoder::shared().encode(detailedPicture(), 0.3, adobeProfile(),
                                                            exifBlockWith(withOrientation(privateTags, 6)));
    return withXmpAndText(webp);
}

QByteArray privateTiff() {
    kv::EncodeOptions options;
    options.tiffCompression = kv::TiffCompression::Jpeg;
    options.lossyQuality = 0.3;
    options.iccProfile = adobeProfile();
    ExifTags tags = withOrientation(privateTags, 6);
    tags["Exif.Image.ImageDescription"] = secret.toStdString();
    tags["Exif.Photo.UserComment"] = secret.toStdString();
    return withXmpAndText(withExifTags(*kv::encodeImage(detailedPicture(), types::tiff, options), tags));
}

// The same as a BigTIFF, as Debian's tiffcp writes one: its artist, description, orientation and colour profile
// copied, its EXIF directory and XMP not.
QByteArray privateBigTiff(const QString& folder) {
    writeFile(folder + "/classic.tiff", privateTiff());
    const auto tiffcp = kv::ChildProcess::run("/usr/bin/tiffcp", {"-8", folder + "/classic.tiff", folder + "/big.tiff"});
    return tiffcp.succeeded() ? readFile(folder + "/big.tiff") : QByteArray();
}

// A HEIC as phones write one: turned by its boxes (orientation 6), with a colour profile, and EXIF and XMP items.
QByteArray privateHeic() {
    HeicParts parts;
    parts.orientation = 6;
    parts.exif = exifBlockWith(privateTags);
    parts.xmp = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
                R"(<rdf:Description xmlns:dc="http://purl.org/dc/elements/1.1/" dc:creator=")" + secret
                + R"("/></rdf:RDF></x:xmpmeta>)";
    parts.icc = adobeProfile();
    parts.quality = 10;
    return heicOf(detailedPicture(), parts);
}

struct Kept {
    int orientation = 1;
    QByteArray icc;
    QImage picture;
};

Kept keptOf(const QString& path) {
    const auto source = kv::ImageSource::open(path);
    if (!source)
        return {};
    return {source->properties().orientation, source->properties().iccProfile,
            source->decodeFirstImage().value_or(QImage())};
}

class KeptOriginalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(tools.isValid());
        // pngquant's stand-in hands back a complete PNG larger than any input here.
        writeFile(dir.filePath("large.png"), pngByLibpng(detailedPicture(400, 300), LibpngCoding{false, 0}));
        tools.install("Tools/pngquant", "cp '" + QFile::encodeName(dir.filePath("large.png")) + "' \"$3\"\n");
    }
    QString write(const QString& name, const QByteArray& bytes) const {
        QDir(dir.path()).mkpath("in");
        writeFile(dir.filePath("in/" + name), bytes);
        return dir.filePath("in/" + name);
    }
    CompressionSettings settings(double quality, bool replace) const {
        CompressionSettings s;
        s.quality = quality;
        s.replaceOriginal = replace;
        if (!replace)
            s.outputFolder = dir.filePath("out");
        return s;
    }
    ImageCompressionService service() const { return ImageCompressionService{kv::PngquantService(tools.resources())}; }

    QTemporaryDir dir;
    FakeTools tools;
};

TEST_F(KeptOriginalTest, TheKeptOriginalLosesItsMetadataButNotItsPictureOrientationOrProfile) {
    const struct {
        const char* name;
        QByteArray bytes;
        double quality; // above what the file was made at, so that nothing smaller comes out
        int orientation;  // as the reader sees the file
        bool profiled;
    } cases[] = {
        {"photo.jpg", privateJpeg(), 90, 6, true},
        {"shot.png", privatePng(), 90, 6, true},
        {"image.webp", privateWebP(), 95, 6, true},
        {"scan.tiff", privateTiff(), 100, 6, true},
        {"big.tiff", privateBigTiff(dir.path()), 100, 6, true},
        {"image.heic", privateHeic(), 95, 6, true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.bytes.contains(secret)) << c.name;
        const QString original = write(QStringLiteral("original-") + c.name, c.bytes);
        const Kept before = keptOf(original);
        ASSERT_FALSE(before.picture.isNull()) << c.name;
        ASSERT_EQ(before.orientation, c.orientation) << c.name;
        ASSERT_EQ(before.icc, c.profiled ? adobeProfile() : QByteArray()) << c.name;
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (replace ? ", replacing" : ", into a folder"));
            QDir(dir.filePath("in")).removeRecursively();
            const QString input = write(c.name, c.bytes);
            const auto result = service().compress(input, settings(c.quality, replace));
            EXPECT_TRUE(result.keptOriginal);
            ASSERT_TRUE(result.outputPath);
            EXPECT_EQ(*result.outputPath, replace ? input : QDir(dir.filePath("out")).filePath(c.name));
            const QByteArray kept = readFile(*result.outputPath);
            EXPECT_FALSE(kept.contains(secret));
            EXPECT_LE(kept.size(), c.bytes.size()); // TIFF and HEIF keep their layout, and their size
            EXPECT_EQ(*result.outputSize, kept.size());
            for (const auto& [key, value] : exifTagsOf(kept)) {
                EXPECT_EQ(key.find("GPS"), std::string::npos) << key;
                EXPECT_EQ(key.find("Artist"), std::string::npos) << key;
            }
            const Kept after = keptOf(*result.outputPath);
            EXPECT_EQ(after.orientation, c.orientation);
            EXPECT_EQ(after.icc, before.icc);
            EXPECT_TRUE(after.picture == before.picture) << "the picture data must be the original's";
            if (replace)
                EXPECT_EQ(folderEntries(dir.filePath("in")), QStringList{c.name});
            else
                EXPECT_EQ(readFile(input), c.bytes) << "the input stays as it was";
        }
    }
}

// A JPEG's coded picture is the original's, byte for byte: from its first scan to its end marker. The larger
// photo's scans run across the pieces the file is read in.
TEST_F(KeptOriginalTest, AKeptJpegKeepsItsCodedPictureByteForByte) {
    for (const QSize size : {QSize(96, 64), QSize(1280, 1024)}) {
        SCOPED_TRACE(size.width());
        const QByteArray jpeg = privateJpeg(size.width(), size.height());
        const QString input = write("photo.jpg", jpeg);
        const auto result = service().compress(input, settings(90, false));
        ASSERT_TRUE(result.keptOriginal);
        const QByteArray kept = readFile(*result.outputPath);
        const auto coded = [](const QByteArray& file) {
            const qsizetype start = file.indexOf("\xFF\xDA");
            QByteArray scans = file.mid(start, file.indexOf("\xFF\xD9", start) + 2 - start);
            const qsizetype comment = scans.indexOf("\xFF\xFE");
            if (comment >= 0)
                scans.remove(comment, 2 + qFromBigEndian<quint16>(scans.constData() + comment + 2));
            return scans;
        };
        EXPECT_EQ(coded(kept), coded(jpeg));
        EXPECT_TRUE(kept.endsWith("\xFF\xD9")) << "nothing follows the end marker";
        EXPECT_FALSE(kept.contains(secret));
    }
}

// The original as it would be kept is what a compressed file must beat: one smaller than the original but
// larger than the original without its metadata is not kept.
TEST_F(KeptOriginalTest, ACompressedFileMustBeatTheOriginalWithoutItsMetadata) {
    const QImage image = detailedPicture();
    const QByteArray plain = pngOf(image);
    QByteArray bulky = plain;
    bulky.insert(bulky.indexOf("IDAT") - 4, kv::png::chunk("zTXt", "Comment" + QByteArray(2, '\0') + QByteArray(20000, 'x')));
    // pngquant's stand-in: a complete PNG a thousand bytes larger than the picture without its text.
    QByteArray between = pngOf(image);
    between.insert(between.indexOf("IDAT") - 4, kv::png::chunk("prVt", QByteArray(1000 - 12, 'p')));
    writeFile(dir.filePath("between.png"), between);
    tools.install("Tools/pngquant", "cp '" + QFile::encodeName(dir.filePath("between.png")) + "' \"$3\"\n");
    ASSERT_LT(between.size(), bulky.size());

    const auto result = service().compress(write("bulky.png", bulky), settings(80, false));
    EXPECT_TRUE(result.keptOriginal);
    EXPECT_EQ(readFile(*result.outputPath), plain);
}

// A BMP holds no metadata: what is kept is its very bytes.
TEST_F(KeptOriginalTest, AKeptBmpIsTheOriginalItself) {
    kv::EncodeOptions options;
    const QByteArray bmp = *kv::encodeImage(detailedPicture(), types::bmp, options);
    for (const bool replace : {false, true}) {
        const QString input = write("plain.bmp", bmp);
        const auto result = service().compress(input, settings(80, replace));
        EXPECT_TRUE(result.keptOriginal);
        EXPECT_EQ(readFile(*result.outputPath), bmp);
    }
}

} // namespace

namespace {

// A classic TIFF whose first directory lists `directories` sub-directories that all give one list of `values`
// strips as both their offsets and their lengths: a few kilobytes of structure that points at the same long list
// over and over.
QByteArray tiffOfSubDirectoriesSharingOneList(quint32 directories, quint32 values) {
    HandMadeTiff tiff;
    constexpr quint32 firstBytes = 2 + 5 * 12 + 4, subBytes = 2 + 2 * 12 + 4;
    const quint32 offsets = 8 + firstBytes;
    const quint32 subDirectories = offsets + 4 * directories;
    const quint32 list = subDirectories + subBytes * directories;
    tiff.number(5, 2);
    tiff.entry(256, 3, 1, 1); // one pixel wide and high
    tiff.entry(257, 3, 1, 1);
    tiff.entry(273, 4, 1, 0);
    tiff.entry(279, 4, 1, 0);
    tiff.entry(330, 4, directories, offsets); // the sub-directories
    tiff.number(0, 4);
    for (quint32 i = 0; i < directories; ++i)
        tiff.number(subDirectories + subBytes * i, 4);
    for (quint32 i = 0; i < directories; ++i) {
        tiff.number(2, 2);
        tiff.entry(273, 4, values, list);
        tiff.entry(279, 4, values, list);
        tiff.number(0, 4);
    }
    tiff.append(QByteArray(qsizetype(values) * 4, '\0'));
    return tiff.bytes();
}

// A file whose parts run past its end, or whose parts point at the same bytes over and over, cannot be kept
// without its metadata: that is an error, never a copy with the metadata left in (nor a walk of hours).
TEST(StrippedOriginal, PartsPastTheEndOrReadOverAndOverAreAnError) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString type;
    } cases[] = {
        {"PNG chunk", QByteArray("\x89PNG\r\n\x1a\n\0\0\x10\0IHDR", 16), types::png},
        {"JPEG segment", QByteArray("\xFF\xD8\xFF\xE1\x40\0Exif\0\0", 12), types::jpeg},
        {"WebP chunk", QByteArray("RIFF\x1e\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0\0\0\0\0\0\0EXIF\xff\0\0\0", 38), types::webp},
        {"TIFF directory", QByteArray("II*\0\0\x10\0\0", 8), types::tiff},
        {"HEIF box", QByteArray("\0\0\0\x10" "ftypheic\0\0\0\0\0\0\x10\0meta", 24), types::heic},
        {"TIFF sub-directories sharing one list", tiffOfSubDirectoriesSharingOneList(2000, 65536), types::tiff},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath("broken"), c.bytes);
        kv::userfiles::OpenFile file(dir.filePath("broken"));
        try {
            kv::strippedOriginal(file, c.type, 1);
            ADD_FAILURE() << "planned";
        } catch (const kv::CompressionError& error) {
            EXPECT_EQ(error.kind(), kv::CompressionError::Case::FailedToFinalize);
            EXPECT_EQ(error.reason(), kv::L("reason_metadata_not_removed"));
        }
    }
}

} // namespace
