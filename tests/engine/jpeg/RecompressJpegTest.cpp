// SPDX-License-Identifier: MIT
#include "JpegFixtures.h"
#include "engine/Errors.h"
#include "engine/jpeg/JpegCodec.h"
#include "engine/jpeg/MozjpegService.h"
#include "engine/jpeg/RecompressJpeg.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTransform>

#include <QColorSpace>

#include <cerrno>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

using namespace kv::test;

namespace {

// recompress passes UTF-8 paths to recompressJPEG, which these tests expect to return 1 when it
// writes a file and 0 when it fails.
class RecompressJpegTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Returns the path it wrote, so a test can write a file and pass it on in one expression.
    QString write(const char* name, const QByteArray& bytes) const {
        writeFile(path(name), bytes);
        return path(name);
    }
    static int recompress(const QString& in, const QString& out, int quality) {
        return kv::recompressJPEG(in.toUtf8().constData(), out.toUtf8().constData(), quality);
    }

    QTemporaryDir dir;
};

// At quality 80, gray must stay one component and both YCbCr and stored RGB must decode as three.
// The size must stay 40x24, and every output must be progressive.
TEST_F(RecompressJpegTest, KeepsGrayscaleAndMakesColourRgbProgressive) {
    const struct {
        JpegColour colour;
        int components;
    } cases[] = {{JpegColour::Gray, 1}, {JpegColour::YCbCr, 3}, {JpegColour::Rgb, 3}};
    for (const auto& c : cases) {
        JpegFixture fixture;
        fixture.width = 40;
        fixture.height = 24;
        fixture.colour = c.colour;
        const QString in = write("in.jpg", makeJpeg(fixture));
        ASSERT_EQ(recompress(in, path("out.jpg"), 80), 1);
        const auto out = readJpeg(readFile(path("out.jpg")));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->components, c.components);
        EXPECT_EQ(out->width, 40);
        EXPECT_EQ(out->height, 24);
        EXPECT_TRUE(out->progressive);
    }
}

// A CMYK JPEG, plain text, an empty file and the first 20 bytes of a valid JPEG must each return
// 0. So must a null input path and a file that does not exist.
TEST_F(RecompressJpegTest, UnreadableInputsReturnZero) {
    JpegFixture cmyk;
    cmyk.colour = JpegColour::Cmyk;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cmyk", makeJpeg(cmyk)},
        {"text", "this is not a picture"},
        {"empty", QByteArray()},
        {"header only", makeJpeg(JpegFixture{}).left(20)},
    };
    for (const auto& c : cases) {
        const QString in = write("in.jpg", c.bytes);
        EXPECT_EQ(recompress(in, path("out.jpg"), 80), 0) << c.name;
    }
    EXPECT_EQ(kv::recompressJPEG(nullptr, "x", 80), 0);
    EXPECT_EQ(recompress(path("missing.jpg"), path("out.jpg"), 80), 0);
}

// libjpeg fills missing data with grey and only warns: a truncated photo must not pass for a good one.
TEST_F(RecompressJpegTest, DataEndingEarlyIsAFailure) {
    // Cutting to two thirds keeps the header but drops image data. Both the C function and
    // MozjpegService must reject it, and the service must leave no output file.
    JpegFixture fixture;
    fixture.width = 64;
    fixture.height = 64;
    const QByteArray whole = makeJpeg(fixture);
    const QString in = write("in.jpg", whole.left(whole.size() * 2 / 3));
    EXPECT_EQ(recompress(in, path("out.jpg"), 80), 0);
    EXPECT_THROW(kv::MozjpegService().compress(in, path("service.jpg"), 80), kv::CompressionError);
    EXPECT_FALSE(QFileInfo::exists(path("service.jpg")));
}

// Each at() call rewrites out.jpg and returns its bytes. Equal results for 150 and 100, and for
// -20 and 0, show quality is clamped to 0..100. A smaller file at 20 than at 90 shows the quality
// is applied.
TEST_F(RecompressJpegTest, QualityIsClampedAndChangesTheSize) {
    JpegFixture fixture;
    fixture.width = 96;
    fixture.height = 96;
    const QString in = write("in.jpg", makeJpeg(fixture));
    auto at = [&](int quality) {
        EXPECT_EQ(recompress(in, path("out.jpg"), quality), 1);
        return readFile(path("out.jpg"));
    };
    EXPECT_EQ(at(150), at(100));
    EXPECT_EQ(at(-20), at(0));
    EXPECT_LT(at(20).size(), at(90).size());
}

// Input and output share one path. The result must differ from the quality-100 original and still
// decode, so the file has been replaced by a whole recompressed JPEG.
TEST_F(RecompressJpegTest, SamePathReplacesTheFileWithItsRecompressedVersion) {
    JpegFixture fixture;
    fixture.quality = 100;
    const QByteArray original = makeJpeg(fixture);
    const QString in = write("in.jpg", original);
    ASSERT_EQ(recompress(in, in, 50), 1);
    const QByteArray replaced = readFile(in);
    EXPECT_NE(replaced, original);
    EXPECT_TRUE(readJpeg(replaced));
}

TEST_F(RecompressJpegTest, DropsMetadataAndTurnsThePictureUpright) {
    // Stored sideways (orientation 6): left half dark, right half light. Upright, the dark half is on top.
    JpegFixture fixture;
    // With orientation 6 the stored 32x16 picture turns into 16x32. The dark left half becomes the
    // top half, so (8,4) must be dark and (8,28) light. The thresholds leave room for compression
    // error. The 600 'p' bytes only produce an APP2 marker.
    fixture.width = 32;
    fixture.height = 16;
    fixture.colour = JpegColour::Gray;
    fixture.sample = [](int x, int, int) { return x < 16 ? 20 : 235; };
    fixture.exif = exifWithOrientation(6);
    fixture.icc = QByteArray(600, 'p');
    const QByteArray input = makeJpeg(fixture);
    const auto stored = readJpeg(input);
    ASSERT_TRUE(stored);
    // These ASSERTs make sure the fixture really wrote APP1 and APP2, so their absence in the
    // output shows the markers were dropped.
    ASSERT_TRUE(stored->markers.contains(0xE1));
    ASSERT_TRUE(stored->markers.contains(0xE2));

    ASSERT_EQ(recompress(write("in.jpg", input), path("out.jpg"), 90), 1);
    const auto out = readJpeg(readFile(path("out.jpg")));
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->markers.contains(0xE1));
    EXPECT_FALSE(out->markers.contains(0xE2));
    ASSERT_EQ(out->width, 16);
    ASSERT_EQ(out->height, 32);
    EXPECT_LT(out->sampleAt(8, 4, 0), 60);
    EXPECT_GT(out->sampleAt(8, 28, 0), 200);
}

TEST(JpegOrientation, EveryOrientationMatchesQtsOwnTransform) {
    // A 3x2 picture with a distinct value per pixel, and the transform that turns each stored orientation
    // upright, expressed with Qt's image operations.
    QImage storedImage(3, 2, QImage::Format_Grayscale8);
    // Gives each of the six pixels a distinct value from 10 to 60, so any misplaced pixel shows
    // up.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            storedImage.scanLine(y)[x] = uchar(10 * (y * 3 + x) + 10);
    // QTransform rotates in image coordinates with y pointing down, so a positive angle turns the
    // picture clockwise on screen.
    const auto rotated = [&](qreal degrees) { return storedImage.transformed(QTransform().rotate(degrees)); };
    const struct {
        int orientation;
        QImage upright;
    } cases[] = {
        {1, storedImage},
        {2, storedImage.mirrored(true, false)},
        {3, rotated(180)},
        {4, storedImage.mirrored(false, true)},
        {5, rotated(90).mirrored(true, false)},
        {6, rotated(90)},
        {7, rotated(90).mirrored(false, true)},
        {8, rotated(270)},
    };
    // Pixels is built as width 3, height 2, one component, with samples filled row by row from the
    // QImage below.
    kv::jpeg::Pixels stored{3, 2, 1, {}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            stored.samples.push_back(storedImage.constScanLine(y)[x]);
    // For each orientation, size and every sample must match Qt's transform. Orientations 5 to 8
    // swap width and height, giving 2x3.
    for (const auto& c : cases) {
        const auto upright = kv::jpeg::orientUpright(stored, c.orientation);
        ASSERT_EQ(upright.width, c.upright.width()) << c.orientation;
        ASSERT_EQ(upright.height, c.upright.height()) << c.orientation;
        for (int y = 0; y < upright.height; ++y)
            for (int x = 0; x < upright.width; ++x)
                EXPECT_EQ(upright.samples[size_t(y * upright.width + x)], c.upright.constScanLine(y)[x])
                    << "orientation " << c.orientation << " at " << x << "," << y;
    }
}

TEST(JpegOrientation, ReadsAndResetsTheExifOrientation) {
    // Both byte orders must read orientation 8 and, after the reset, read 1. The block's size must
    // stay the same, so only the orientation value changes.
    for (const bool little : {true, false}) {
        const QByteArray exif = exifWithOrientation(8, little);
        EXPECT_EQ(kv::jpeg::exifOrientation(exif), 8);
        const QByteArray upright = kv::jpeg::exifWithUprightOrientation(exif);
        EXPECT_EQ(kv::jpeg::exifOrientation(upright), 1);
        EXPECT_EQ(upright.size(), exif.size());
    }
    // 9 lies outside the eight defined orientations and reads as upright.
    EXPECT_EQ(kv::jpeg::exifOrientation(exifWithOrientation(9)), 1);
    // Malformed blocks read as upright and are left alone.
    for (const QByteArray& bad : {QByteArray(), QByteArray("II*\0"), exifWithOrientation(6).left(20)}) {
        EXPECT_EQ(kv::jpeg::exifOrientation(bad), 1);
        EXPECT_EQ(kv::jpeg::exifWithUprightOrientation(bad), bad);
    }
}

// Streaming rows from decoder to encoder must write exactly what encoding the whole decoded image writes, for
// sources whose rows come in order as well as for turned ones; only a profile that fits the samples travels.
TEST(JpegTranscode, MatchesTheWholeImageEncodeAndKeepsOnlyAFittingProfile) {
    // A real RGB ICC profile fits the three-component colour cases but not grayscale, which is
    // what decides profileKept.
    const QByteArray rgbProfile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const struct {
        const char* name;
        JpegColour colour;
        int orientation;
        QByteArray icc;
        bool profileKept;
    } cases[] = {
        {"upright colour, RGB profile", JpegColour::YCbCr, 1, rgbProfile, true},
        {"turned colour, RGB profile", JpegColour::YCbCr, 6, rgbProfile, true},
        {"upright gray, RGB profile", JpegColour::Gray, 1, rgbProfile, false},
        {"turned gray, no profile", JpegColour::Gray, 8, QByteArray(), false},
        {"stored RGB", JpegColour::Rgb, 1, QByteArray(), false},
    };
    for (const auto& c : cases) {
        JpegFixture fixture;
        fixture.width = 53; // not a multiple of the block size, and several bands of rows
        fixture.height = 37;
        fixture.colour = c.colour;
        fixture.exif = exifWithOrientation(c.orientation);
        fixture.icc = c.icc;
        const QByteArray input = makeJpeg(fixture);

        // A fresh folder per case keeps one case's files from being compared with another's.
        QTemporaryDir dir;
        const QString streamedPath = dir.filePath("streamed.jpg");
        std::FILE* out = std::fopen(streamedPath.toUtf8().constData(), "wb");
        ASSERT_TRUE(out);
        EXPECT_EQ(kv::jpeg::transcode(input, out, 75, true), kv::jpeg::Transcoded::Written) << c.name;
        std::fclose(out);

        // The input is written and rewound in one w+b stream, so decode reads exactly these bytes
        // from a FILE and also fills markers.
        std::FILE* in = std::fopen(dir.filePath("in.jpg").toUtf8().constData(), "w+b");
        ASSERT_TRUE(in);
        std::fwrite(input.constData(), 1, size_t(input.size()), in);
        std::rewind(in);
        kv::jpeg::Markers markers;
        const auto pixels = kv::jpeg::decode(in, &markers);
        std::fclose(in);
        ASSERT_TRUE(pixels) << c.name;
        // The whole-image encode gets only the profile the streamed path should keep and no EXIF.
        // Equal bytes therefore also show that transcode drops APP1.
        kv::jpeg::Markers kept;
        kept.icc = c.profileKept ? c.icc : QByteArray();
        const QString wholePath = dir.filePath("whole.jpg");
        out = std::fopen(wholePath.toUtf8().constData(), "wb");
        ASSERT_TRUE(kv::jpeg::encode(out, *pixels, 75, kept));
        std::fclose(out);

        const QByteArray streamed = readFile(streamedPath);
        EXPECT_EQ(streamed, readFile(wholePath)) << c.name;
        const auto decoded = readJpeg(streamed);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_FALSE(decoded->markers.contains(0xE1)) << c.name;
        EXPECT_EQ(decoded->markers.contains(0xE2), c.profileKept) << c.name;
        // Orientations 5 to 8 swap the axes, so the 53-wide source becomes 37 wide.
        EXPECT_EQ(decoded->width, c.orientation >= 5 ? 37 : 53) << c.name;
    }
}

// Truncated data, turned or not, gives Unreadable. Text and CMYK give NotTaken. Writing into
// /dev/full, where every write fails, gives WriteFailed, while /dev/null accepts everything.
TEST(JpegTranscode, TellsUnreadableFromNotTakenFromUnwritable) {
    JpegFixture cmyk;
    cmyk.colour = JpegColour::Cmyk;
    JpegFixture upright;
    upright.width = upright.height = 64;
    JpegFixture turned = upright;
    turned.exif = exifWithOrientation(3);
    const QByteArray whole = makeJpeg(upright);
    const QByteArray turnedWhole = makeJpeg(turned);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* output;
        kv::jpeg::Transcoded expected;
    } cases[] = {
        {"truncated", whole.left(whole.size() * 2 / 3), "/dev/null", kv::jpeg::Transcoded::Unreadable},
        {"turned and truncated", turnedWhole.left(turnedWhole.size() * 2 / 3), "/dev/null",
         kv::jpeg::Transcoded::Unreadable},
        {"text", "not a picture at all", "/dev/null", kv::jpeg::Transcoded::NotTaken},
        {"cmyk", makeJpeg(cmyk), "/dev/null", kv::jpeg::Transcoded::NotTaken},
        {"full disk", whole, "/dev/full", kv::jpeg::Transcoded::WriteFailed},
        {"turned, full disk", turnedWhole, "/dev/full", kv::jpeg::Transcoded::WriteFailed},
    };
    for (const auto& c : cases) {
        std::FILE* out = std::fopen(c.output, "wb");
        ASSERT_TRUE(out) << c.output;
        EXPECT_EQ(kv::jpeg::transcode(c.bytes, out, 80, true), c.expected) << c.name;
        std::fclose(out);
    }
}

// The encoder keeps the picture's coefficients compactly between its passes; the file is the library's own, byte
// for byte, whichever way each block is kept (all zero, small values, large values) and however many stretches of
// memory they take.
TEST(JpegEncode, CompactCoefficientsWriteTheLibrarysOwnFile) {
    // Hashes the coordinates into values with little pattern, so at quality 100 blocks keep large
    // coefficients.
    const auto noise = [](int x, int y, int c) { return int((unsigned(x) * 2654435761u ^ unsigned(y) * 40503u ^ unsigned(c) * 97u) >> 7) % 256; };
    const auto flat = [](int, int, int c) { return 90 + 40 * c; };
    const auto gradient = [](int x, int y, int c) { return (x * 3 + y * 2 + c * 50) % 256; };
    const struct {
        const char* name;
        int width, height;
        JpegColour colour;
        int quality;
        std::function<int(int, int, int)> sample;
    } cases[] = {
        {"gradient, small values", 53, 37, JpegColour::YCbCr, 80, gradient},
        {"flat, all zero", 64, 48, JpegColour::YCbCr, 50, flat},
        {"noise at full quality, large values", 300, 200, JpegColour::YCbCr, 100, noise},
        {"noise over several stretches of memory", 1200, 900, JpegColour::YCbCr, 100, noise},
        {"gray noise", 99, 65, JpegColour::Gray, 95, noise},
        {"one pixel", 1, 1, JpegColour::YCbCr, 80, gradient},
    };
    // The reference is libjpeg's progressive, optimised file at the same quality. encode must
    // produce it byte for byte, from an all-zero flat picture up to a 1200x900 noise image and a
    // single pixel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JpegFixture fixture;
        fixture.width = c.width;
        fixture.height = c.height;
        fixture.colour = c.colour;
        fixture.quality = c.quality;
        fixture.sample = c.sample;
        fixture.progressive = true;
        fixture.optimized = true;
        const QByteArray reference = makeJpeg(fixture);
        ASSERT_FALSE(reference.isEmpty());

        kv::jpeg::Pixels pixels;
        pixels.width = c.width;
        pixels.height = c.height;
        pixels.components = c.colour == JpegColour::Gray ? 1 : 3;
        // Samples are row-major and interleaved: index (y × width + x) × components + k, the same
        // layout DecodedJpeg::sampleAt reads.
        pixels.samples.resize(size_t(c.width) * size_t(c.height) * size_t(pixels.components));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < pixels.components; ++k)
                    pixels.samples[(size_t(y) * size_t(c.width) + size_t(x)) * size_t(pixels.components) + size_t(k)] =
                        static_cast<unsigned char>(c.sample(x, y, k));
        QTemporaryDir dir;
        const QString path = dir.filePath("ours.jpg");
        std::FILE* out = std::fopen(path.toUtf8().constData(), "wb");
        ASSERT_TRUE(out);
        ASSERT_TRUE(kv::jpeg::encode(out, pixels, c.quality));
        std::fclose(out);
        EXPECT_EQ(readFile(path), reference);
    }
}

// A file is read as it is decoded (from its start again for a turned photo): the same answers and bytes as the
// same stream in memory.
TEST(JpegTranscode, AFileReadAsItIsDecodedMatchesTheStreamInMemory) {
    JpegFixture upright;
    upright.width = 53;
    upright.height = 37;
    upright.icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    JpegFixture turned = upright;
    turned.exif = exifWithOrientation(6);
    JpegFixture gray = upright;
    gray.colour = JpegColour::Gray;
    JpegFixture cmyk;
    cmyk.colour = JpegColour::Cmyk;
    // At 900x700 the noise-like samples make the file large enough to need more than one read from
    // the file source.
    JpegFixture large; // more than the file source's buffer
    large.width = 900;
    large.height = 700;
    large.sample = [](int x, int y, int c) { return (x * x + y * 3 + c * 91 + (x ^ y)) % 256; };
    const QByteArray whole = makeJpeg(upright);
    const QByteArray turnedWhole = makeJpeg(turned);
    const struct {
        const char* name;
        QByteArray bytes;
        kv::jpeg::Transcoded expected;
    } cases[] = {
        {"upright with a profile", whole, kv::jpeg::Transcoded::Written},
        {"turned, read twice", turnedWhole, kv::jpeg::Transcoded::Written},
        {"gray", makeJpeg(gray), kv::jpeg::Transcoded::Written},
        {"larger than a read", makeJpeg(large), kv::jpeg::Transcoded::Written},
        {"truncated", whole.left(whole.size() * 2 / 3), kv::jpeg::Transcoded::Unreadable},
        {"turned and truncated", turnedWhole.left(turnedWhole.size() * 2 / 3), kv::jpeg::Transcoded::Unreadable},
        {"text", "not a picture at all", kv::jpeg::Transcoded::NotTaken},
        {"empty", QByteArray(), kv::jpeg::Transcoded::Unreadable},
        {"cmyk", makeJpeg(cmyk), kv::jpeg::Transcoded::NotTaken},
    };
    // Each case runs transcode on the bytes in memory and transcodeFile on a descriptor of the
    // same file. Both must give the same result.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir.filePath("in.jpg"), c.bytes);
        std::FILE* fromMemory = std::fopen(dir.filePath("memory.jpg").toUtf8().constData(), "wb");
        std::FILE* fromFile = std::fopen(dir.filePath("file.jpg").toUtf8().constData(), "wb");
        std::FILE* in = std::fopen(dir.filePath("in.jpg").toUtf8().constData(), "rb");
        ASSERT_TRUE(fromMemory && fromFile && in);
        EXPECT_EQ(kv::jpeg::transcode(c.bytes, fromMemory, 80, true), c.expected);
        // readError starts at -1, so seeing 0 afterwards shows transcodeFile always sets it, even
        // for unreadable input.
        int readError = -1;
        EXPECT_EQ(kv::jpeg::transcodeFile(fileno(in), fromFile, 80, true, &readError), c.expected);
        EXPECT_EQ(readError, 0);
        std::fclose(in);
        std::fclose(fromMemory);
        std::fclose(fromFile);
        // Bytes are compared only for written cases; a failed case may leave partial output.
        if (c.expected == kv::jpeg::Transcoded::Written) {
            EXPECT_EQ(readFile(dir.filePath("file.jpg")), readFile(dir.filePath("memory.jpg")));
        }
    }
    // A descriptor that cannot be read gives the system's reason.
    std::FILE* out = std::fopen("/dev/null", "wb");
    // A file opened in append mode is open for writing only, so reading its descriptor fails with
    // EBADF. transcodeFile must report that reason through readError.
    int readError = 0;
    writeFile(dir.filePath("in.jpg"), whole);
    std::FILE* writeOnly = std::fopen(dir.filePath("in.jpg").toUtf8().constData(), "ab");
    ASSERT_TRUE(out && writeOnly);
    EXPECT_NE(kv::jpeg::transcodeFile(fileno(writeOnly), out, 80, true, &readError), kv::jpeg::Transcoded::Written);
    EXPECT_EQ(readError, EBADF);
    std::fclose(writeOnly);
    std::fclose(out);
}

// A CMYK input through the service must throw MozjpegFailed. The missing folder "made" is still
// created but must stay empty, with no partial or temporary file.
TEST_F(RecompressJpegTest, ServiceFailsCleanlyWithoutLeavingAnOutput) {
    JpegFixture cmyk;
    cmyk.colour = JpegColour::Cmyk;
    const QString in = write("cmyk.jpg", makeJpeg(cmyk));
    const QString out = path("made/out.jpg");
    try {
        kv::MozjpegService().compress(in, out, 80);
        FAIL() << "a CMYK JPEG was recompressed";
    } catch (const kv::CompressionError& error) {
        EXPECT_EQ(error.kind(), kv::CompressionError::Case::MozjpegFailed);
    }
    EXPECT_TRUE(QFileInfo(path("made")).isDir());
    EXPECT_EQ(folderEntries(path("made")), QStringList());
}

// The service must create the a/b folders, clamp quality like the C function, and write at 100
// exactly what recompressJPEG writes directly at 100.
TEST_F(RecompressJpegTest, ServiceClampsQualityAndWritesIntoNewFolders) {
    JpegFixture fixture;
    fixture.width = 64;
    fixture.height = 48;
    const QString in = write("in.jpg", makeJpeg(fixture));
    const kv::MozjpegService service;
    auto at = [&](int quality) {
        const QString out = path("a/b/out.jpg");
        EXPECT_EQ(service.compress(in, out, quality), out);
        return readFile(out);
    };
    EXPECT_EQ(at(150), at(100));
    EXPECT_EQ(at(-20), at(0));
    ASSERT_EQ(recompress(in, path("direct.jpg"), 100), 1);
    EXPECT_EQ(at(100), readFile(path("direct.jpg")));
}

// The Adobe RGB profile fits the colour fixture. Without keep, EXIF (APP1) is dropped; with keep
// it stays. The ICC profile (APP2) stays either way.
TEST_F(RecompressJpegTest, ConvertingAJpegKeepsMetadataOnlyWhenAsked) {
    JpegFixture fixture;
    fixture.exif = exifWithOrientation(3);
    fixture.icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const QString in = write("in.jpg", makeJpeg(fixture));
    for (const bool keep : {false, true}) {
        const QString out = path(keep ? "kept.jpeg" : "plain.jpeg");
        kv::MozjpegService().convertToJPEG(in, out, 80, keep);
        const auto decoded = readJpeg(readFile(out));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->markers.contains(0xE1), keep);
        EXPECT_TRUE(decoded->markers.contains(0xE2)); // the colour profile always travels
    }
}

} // namespace

namespace {

// The left half is opaque black and the right half fully transparent. After compositing onto
// white, x=4 must decode dark and x=28 near white. Only out.jpeg may remain in the new folder.
TEST_F(RecompressJpegTest, ConvertingAnImageCompositesTransparencyOntoWhite) {
    QImage image(32, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(image.save(path("in.png"), "PNG"));
    const QString out = path("made/out.jpeg");
    EXPECT_EQ(kv::MozjpegService().convertToJPEG(path("in.png"), out, 90, true), out);
    const auto decoded = readJpeg(readFile(out));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 32);
    EXPECT_EQ(decoded->height, 16);
    EXPECT_LT(decoded->sampleAt(4, 8, 0), 40);  // the opaque black half
    EXPECT_GT(decoded->sampleAt(28, 8, 0), 215); // the transparent half, on white
    EXPECT_EQ(folderEntries(path("made")), QStringList{"out.jpeg"}); // nothing intermediate left behind
}

// A text file with a .png name must throw ConversionError with CannotReadImage and leave no output
// file.
TEST_F(RecompressJpegTest, ConvertingSomethingUnreadableFails) {
    try {
        kv::MozjpegService().convertToJPEG(write("notes.png", "not an image"), path("out.jpeg"), 80, false);
        FAIL() << "converted a text file";
    } catch (const kv::ConversionError& error) {
        EXPECT_EQ(error.kind(), kv::ConversionError::Case::CannotReadImage);
    }
    EXPECT_FALSE(QFileInfo::exists(path("out.jpeg")));
}

} // namespace
