// SPDX-License-Identifier: MIT
// A copy kept in place of a compressed file stands for the original, or replaces it: it is used only once it
// reads back as the original's very picture. A copy that cannot be made, or reads otherwise, gives way to the
// compressed file, and the original is never lost for it.
#include "../jpeg/JpegFixtures.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/compression/SamePicture.h"
#include "engine/conversion/PngChunks.h"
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

#include <functional>
#include <optional>

using kv::CompressionSettings;
using kv::ImageCompressionService;
using namespace kv::test;

namespace {

QImage noisyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 777;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            const int noise = int(state >> 24) % 96;
            image.setPixel(x, y, qRgb((x * 7 + noise) % 256, (y * 5 + noise) % 256, (x * y + noise) % 256));
        }
    }
    return image;
}

// A JPEG made at a low quality, so that one coded again at 100 comes out larger.
QByteArray plainJpeg() {
    JpegFixture fixture;
    fixture.width = 48;
    fixture.height = 32;
    fixture.quality = 30;
    const QImage picture = noisyPicture(fixture.width, fixture.height);
    fixture.sample = [picture](int x, int y, int c) {
        const QRgb pixel = picture.pixel(x, y);
        return c == 0 ? qRed(pixel) : c == 1 ? qGreen(pixel) : qBlue(pixel);
    };
    return makeJpeg(fixture);
}

// `jpeg` with a comment right after its start marker and `between` after the comment: bytes decoders pass over
// on their way to the next marker (libjpeg: "extraneous bytes before marker").
QByteArray jpegWithBytesAfterComment(const QByteArray& between) {
    QByteArray jpeg = plainJpeg();
    jpeg.insert(2, QByteArray("\xFF\xFE\0\x04hi", 6) + between);
    return jpeg;
}

// A lossy WebP whose picture's chunk, and the RIFF size with it, end 24 bytes before its coded data does: libwebp
// reads the picture on past both to the end of the file.
QByteArray webPWithShortRiffSize() {
    QByteArray webp = *kv::WebPCoder::shared().encode(noisyPicture(16, 16), 0.2);
    if (webp.mid(12, 4) != "VP8 ")
        return {};
    qToLittleEndian(qFromLittleEndian<quint32>(webp.constData() + 4) - 24, webp.data() + 4);
    qToLittleEndian(qFromLittleEndian<quint32>(webp.constData() + 16) - 24, webp.data() + 16);
    return webp;
}

// The fields of a HEIF file's item locations and item information, found by walking its boxes as libheif writes
// them, so that a test can lay an item's data elsewhere.
struct HeifItems {
    qint64 ilocBox = 0;
    quint64 primary = 0;
    quint64 picture = 0;    // the first item of coded picture data
    qint64 exifIdField = 0; // the EXIF item's ID in its item information entry (16 bits)
    quint64 exifId = 0;
    struct Location {
        qint64 baseField = 0;
        int baseSize = 0;
        qint64 offsetField = 0; // of the first extent
        int offsetSize = 0;
        qint64 lengthField = 0;
        int lengthSize = 0;
        quint64 start = 0; // in the file
    };
    std::map<quint64, Location> locations;
};

quint64 bigEndian(const QByteArray& bytes, qint64 at, int size) {
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | uchar(bytes.at(at + i));
    return value;
}

void putBigEndian(QByteArray& bytes, qint64 at, int size, quint64 value) {
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + i] = char(value & 0xFF);
}

HeifItems heifItems(const QByteArray& heif) {
    HeifItems items;
    items.ilocBox = heif.indexOf("iloc") - 4;
    const qint64 pitm = heif.indexOf("pitm") + 4;
    items.primary = bigEndian(heif, pitm + 4, heif.at(pitm) == 0 ? 2 : 4);
    for (qint64 infe = heif.indexOf("infe"); infe >= 0; infe = heif.indexOf("infe", infe + 4)) {
        const qint64 content = infe + 4;
        const QByteArray type = heif.mid(content + 8, 4);
        if (type == "Exif") {
            items.exifIdField = content + 4;
            items.exifId = bigEndian(heif, content + 4, 2);
        } else if (type == "hvc1" && items.picture == 0) {
            items.picture = bigEndian(heif, content + 4, 2);
        }
    }
    qint64 at = items.ilocBox + 8;
    const int version = heif.at(at);
    at += 4;
    const int offsetSize = uchar(heif.at(at)) >> 4, lengthSize = heif.at(at) & 15;
    const int baseSize = uchar(heif.at(at + 1)) >> 4, indexSize = version >= 1 ? heif.at(at + 1) & 15 : 0;
    at += 2;
    const int idSize = version < 2 ? 2 : 4;
    const quint64 count = bigEndian(heif, at, idSize);
    at += idSize;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 id = bigEndian(heif, at, idSize);
        at += idSize + (version >= 1 ? 2 : 0) + 2;
        const qint64 baseField = at;
        at += baseSize;
        const quint64 extents = bigEndian(heif, at, 2);
        at += 2;
        for (quint64 e = 0; e < extents; ++e) {
            at += indexSize;
            if (e == 0) {
                const quint64 start = bigEndian(heif, baseField, baseSize) + bigEndian(heif, at, offsetSize);
                items.locations[id] = {baseField, baseSize, at, offsetSize, at + offsetSize, lengthSize, start};
            }
            at += offsetSize + lengthSize;
        }
    }
    return items;
}

// Lays the first extent of the EXIF item's data at `start` in the file.
void moveExif(QByteArray& heif, const HeifItems& items, quint64 start) {
    const HeifItems::Location& exif = items.locations.at(items.exifId);
    putBigEndian(heif, exif.baseField, exif.baseSize, 0);
    putBigEndian(heif, exif.offsetField, exif.offsetSize, start);
}

QByteArray privateHeic() {
    HeicParts parts;
    parts.exif = exifBlockWith({{"Exif.Image.Artist", "Someone"}});
    parts.quality = 10;
    return heicOf(noisyPicture(64, 48), parts);
}

// The HEIC above with its EXIF item changed by `change`.
QByteArray heicWith(const std::function<void(QByteArray&, const HeifItems&)>& change) {
    QByteArray heic = privateHeic();
    change(heic, heifItems(heic));
    return heic;
}

// An uncompressed 8 x 8 RGB TIFF of one strip whose length is left out (readers work it out from the picture's
// size), with an artist whose value lies in the strip's last pixels.
QByteArray tiffWithoutStripLengths() {
    HandMadeTiff tiff;
    constexpr quint32 entries = 9, strip = 8 + 2 + entries * 12 + 4 + 6;
    const quint32 bitsAt = strip - 6;
    tiff.number(entries, 2);
    tiff.entry(256, 3, 1, 8);
    tiff.entry(257, 3, 1, 8);
    tiff.entry(258, 3, 3, bitsAt);
    tiff.entry(259, 3, 1, 1);
    tiff.entry(262, 3, 1, 2);
    tiff.entry(273, 4, 1, strip);
    tiff.entry(277, 3, 1, 3);
    tiff.entry(278, 3, 1, 8);
    tiff.entry(315, 2, 8, strip + 8 * 8 * 3 - 8); // the artist, in the strip
    tiff.number(0, 4);
    for (int sample = 0; sample < 3; ++sample)
        tiff.number(8, 2);
    for (int i = 0; i < 8 * 8 * 3; ++i)
        tiff.append(QByteArray(1, char(40 + (i * 37) % 200)));
    return tiff.bytes();
}

struct Reading {
    QString type;
    QSize size;
    int orientation = 0;
    QImage picture;
};

std::optional<Reading> readingOf(const QString& path) {
    const auto source = kv::ImageSource::open(path);
    if (!source)
        return std::nullopt;
    const auto picture = source->decodeFirstImage();
    if (!picture)
        return std::nullopt;
    return Reading{source->typeIdentifier(), picture->size(), source->properties().orientation, *picture};
}

class KeptCopyReadBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(tools.isValid());
    }
    QTemporaryDir dir;
    FakeTools tools;
};

TEST_F(KeptCopyReadBackTest, AKeptCopyIsUsedOnlyWhenItReadsAsTheOriginal) {
    enum class Placed { Copy, Compressed };
    const struct {
        const char* name;
        QByteArray bytes;
        double quality;
        Placed placed;
    } cases[] = {
        // Bytes between segments go with the comment before them, rather than stand right after the start marker.
        {"stray.jpg", jpegWithBytesAfterComment(QByteArray(2, '\0')), 100, Placed::Copy},
        {"stuffed.jpg", jpegWithBytesAfterComment(QByteArray("\xFF\0", 2)), 100, Placed::Copy},
        // The copy holds what the RIFF size declares, which is not all of the picture libwebp reads.
        {"short.webp", webPWithShortRiffSize(), 100, Placed::Compressed},
        // EXIF that is not only EXIF: blanking it would change the picture or the file's layout.
        {"shared-id.heic",
         heicWith([](QByteArray& heic, const HeifItems& items) {
             putBigEndian(heic, items.exifIdField, 2, items.primary);
         }),
         100, Placed::Compressed},
        {"on-picture.heic",
         heicWith([](QByteArray& heic, const HeifItems& items) {
             moveExif(heic, items, items.locations.at(items.picture).start);
         }),
         100, Placed::Compressed},
        {"on-iloc.heic",
         heicWith([](QByteArray& heic, const HeifItems& items) { moveExif(heic, items, quint64(items.ilocBox)); }),
         100, Placed::Compressed},
        {"to-the-end.heic",
         heicWith([](QByteArray& heic, const HeifItems& items) {
             const HeifItems::Location& exif = items.locations.at(items.exifId);
             moveExif(heic, items, items.locations.at(items.picture).start + 16);
             putBigEndian(heic, exif.lengthField, exif.lengthSize, 0);
         }),
         100, Placed::Compressed},
        // The strip's length is worked out by the reader; the artist lies on it.
        {"no-lengths.tiff", tiffWithoutStripLengths(), 100, Placed::Compressed},
    };
    const ImageCompressionService service{kv::PngquantService(tools.resources())};
    for (const auto& c : cases) {
        const QString pristine = dir.filePath(QStringLiteral("pristine-") + c.name);
        writeFile(pristine, c.bytes);
        const std::optional<Reading> original = readingOf(pristine);
        ASSERT_TRUE(original) << c.name << ": every reader here reads the original";
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (replace ? ", replacing" : ", into a folder"));
            QDir(dir.filePath("in")).removeRecursively();
            QDir(dir.path()).mkpath("in");
            const QString input = dir.filePath(QStringLiteral("in/") + c.name);
            writeFile(input, c.bytes);
            CompressionSettings settings;
            settings.quality = c.quality;
            settings.replaceOriginal = replace;
            if (!replace)
                settings.outputFolder = dir.filePath("out");
            kv::ProcessingResult result;
            ASSERT_NO_THROW(result = service.compress(input, settings));
            ASSERT_TRUE(result.outputPath);
            EXPECT_EQ(*result.outputPath, replace ? input : QDir(dir.filePath("out")).filePath(c.name));
            EXPECT_EQ(result.keptOriginal, c.placed == Placed::Copy);
            const std::optional<Reading> output = readingOf(*result.outputPath);
            ASSERT_TRUE(output) << "what takes the original's place reads";
            EXPECT_EQ(output->type, original->type);
            EXPECT_EQ(output->size, original->size);
            if (c.placed == Placed::Copy) {
                EXPECT_TRUE(kv::readsAsSamePicture(pristine, *result.outputPath));
            }
            if (!replace) {
                EXPECT_EQ(readFile(input), c.bytes) << "the input stays as it was";
            }
        }
    }
}

// The read-back itself: the same picture in another file passes; another picture, or the same pixels read
// another way, does not.
TEST_F(KeptCopyReadBackTest, ACopyReadsAsTheOriginalOnlyWithItsPixelsOrientationAndProfile) {
    const QImage picture = noisyPicture(40, 24);
    QImage touched = picture;
    touched.setPixel(39, 23, qRgb(1, 2, 3));
    QImage profiled = picture;
    profiled.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QByteArray png = pngOf(picture);
    const auto withText = [](QByteArray file) {
        file.insert(file.indexOf("IDAT") - 4, kv::png::chunk("tEXt", QByteArray("a\0b", 3)));
        return file;
    };
    const auto stated = [](QByteArray file) { // BT.2020 primaries, PQ transfer
        file.insert(33, kv::png::chunk("cICP", QByteArray("\x09\x10\x00\x01", 4))); // right after the header
        return file;
    };
    const auto turned = [](const QByteArray& file, int orientation) {
        return withExifTags(file, {{"Exif.Image.Orientation", std::to_string(orientation)}});
    };
    const struct {
        const char* name;
        QByteArray original;
        QByteArray copy;
        bool same;
    } cases[] = {
        {"the same bytes", png, png, true},
        {"the same pixels, other chunks", png, withText(png), true},
        {"one pixel changed", png, pngOf(touched), false},
        {"a profile lost", pngOf(profiled), png, false},
        {"a cICP chunk lost", stated(png), png, false},
        {"an orientation lost", turned(png, 6), png, false},
        {"another orientation", turned(png, 6), turned(png, 3), false},
        {"another format", png, *kv::WebPCoder::shared().encode(picture, 1.0), false},
        {"not an image", png, QByteArray("\x89PNG\r\n\x1a\n", 8), false},
        {"an empty file", png, QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath("original"), c.original);
        writeFile(dir.filePath("copy"), c.copy);
        EXPECT_EQ(kv::readsAsSamePicture(dir.filePath("original"), dir.filePath("copy")), c.same);
    }
}

} // namespace
