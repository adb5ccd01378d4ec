// SPDX-License-Identifier: MIT
// Convert on camera-like files: upright in every format, fresh metadata, frames never lost in place, PNG from
// photos, no output replacing another.
#include "../jpeg/JpegFixtures.h"
#include "PhotoFixtures.h"
#include "engine/Errors.h"
#include "engine/conversion/ImageConversionService.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // exiv2 0.27 hands out std::auto_ptr
#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

// Fixtures name only the fields a case cares about; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace kv;
using namespace kv::test;

namespace {

// Points at the Resources folder of the build tree, where the real tool binaries used by these
// conversions are looked up.
const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");

// Builds a new service on each call from real encoders and the build tree's tools, so every case
// runs the full pipeline rather than fakes. The WebP coder is the shared instance; the other
// services are made fresh here.
ImageConversionService realService() {
    const Resources resources({kBuildResources});
    return ImageConversionService(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                  VtracerService(resources));
}

// A camera-like JPEG: 64 x 32 stored, orientation 6, a stale pixel size of 4000 x 3000 and a thumbnail.
QByteArray cameraJpeg() {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "TestCam";
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.PixelXDimension"] = uint32_t(4000);
    exif["Exif.Photo.PixelYDimension"] = uint32_t(3000);
    // A 16 x 8 thumbnail that lies sideways under orientation 6; the new JPEG must not carry it
    // along.
    const QByteArray thumbnail = makeJpeg({.width = 16, .height = 8});
    // Embeds the thumbnail into the Exif data itself, so it sits inside the APP1 block that
    // cameraJpeg passes on.
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()),
                                            long(thumbnail.size()));
    Exiv2::Blob blob;
    // Serialises the tags into a little-endian TIFF-structured blob, which makeJpeg then embeds as
    // the file's Exif segment.
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return makeJpeg({.width = 64, .height = 32, .exif = QByteArray(reinterpret_cast<const char*>(blob.data()),
                                                                  qsizetype(blob.size()))});
}

// Returns the ExifData by value, so the copy outlives the Exiv2 image that is released when the
// function returns.
Exiv2::ExifData exifOf(const QByteArray& file) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(file.constData()), long(file.size()));
    image->readMetadata();
    return image->exifData();
}

// Returns -1 for a missing tag, so a dropped tag fails the comparison against a real value instead
// of dereferencing end().
long tagValue(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? -1 : found->toLong();
}

class ConvertPhotosTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    // Every case writes into dir/out, the folder later checked for leftovers and same-name
    // clashes; quality stays fixed at 90.
    ConversionSettings settings(ImageFormat target, bool replace = false) const {
        ConversionSettings s;
        s.targetFormat = target;
        s.quality = 90;
        s.replaceOriginal = replace;
        s.outputFolder = dir.filePath("out");
        return s;
    }
    // Runs the call and returns the kind of an Error it throws, or nullopt if it returns normally;
    // other exception types propagate. A conversion that wrongly succeeds therefore compares as
    // nullopt against the expected Case and fails.
    template <typename Error> static std::optional<typename Error::Case> errorOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const Error& error) {
            return error.kind();
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
};

TEST_F(ConvertPhotosTest, ARotatedWebPIsUprightInEveryFormat) {
    const QString input = write("turned.webp", sidewaysWebP());
    // Each target is decoded with readUpright; whatever the format, the four quadrants must come
    // out in place.
    for (const ImageFormat target : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Tiff,
                                     ImageFormat::Bmp, ImageFormat::Heic}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        const auto result = realService().convert(input, settings(target));
        EXPECT_TRUE(isUprightQuadrants(readUpright(*result.outputPath)));
    }
}

TEST_F(ConvertPhotosTest, CopiedExifDescribesTheNewJpeg) {
    const QString input = write("camera.jpg", cameraJpeg());
    const auto result = realService().convert(input, settings(ImageFormat::Jpeg));
    const QByteArray output = readFile(*result.outputPath);
    // The 64 x 32 stored pixels under Exif orientation 6 (a quarter turn) display as 32 wide and
    // 64 high.
    EXPECT_EQ(readUpright(*result.outputPath).size(), QSize(32, 64));
    const Exiv2::ExifData exif = exifOf(output);
    // The output's pixels are already turned, so its orientation must be 1; keeping 6 would rotate
    // it a second time.
    EXPECT_EQ(tagValue(exif, "Exif.Image.Orientation"), 1);
    // The stale 4000 x 3000 size is replaced by the real upright 32 x 64.
    EXPECT_EQ(tagValue(exif, "Exif.Photo.PixelXDimension"), 32);
    EXPECT_EQ(tagValue(exif, "Exif.Photo.PixelYDimension"), 64);
    EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0) << "the old, sideways thumbnail travelled";
    // Descriptive tags such as Make still travel with the converted image.
    EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "TestCam");
}

TEST_F(ConvertPhotosTest, TiffLayoutTagsStayInTheTiff) {
    EncodeOptions options;
    // Starts from empty metadata and adds only Make; the TIFF encoder adds its own layout tags,
    // which the next assertion confirms are present in the input.
    options.metadata = ExifMetadata{};
    options.metadata->tiff.insert("Make", "TestCam");
    const QString input = write("scan.tiff", *encodeImage(quadrants(40, 30), types::tiff, options));
    ASSERT_TRUE(ImageSource::open(input)->properties().metadata.tiff.contains("BitsPerSample"));
    for (const ImageFormat target : {ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Heic}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        const auto result = realService().convert(input, settings(target));
        const QVariantMap tiff = ImageSource::open(*result.outputPath)->properties().metadata.tiff;
        EXPECT_EQ(tiff.value("Make").toString(), "TestCam");
        // These tags describe the source TIFF's strip layout and sample storage, which would be
        // false in a JPEG, WebP or HEIC.
        for (const char* tag : {"Compression", "BitsPerSample", "PhotometricInterpretation", "StripOffsets",
                                "RowsPerStrip", "StripByteCounts", "SamplesPerPixel", "PlanarConfiguration"})
            EXPECT_FALSE(tiff.contains(tag)) << tag;
    }
}

// Converted into a folder, an animation or a multi-page file gives its first image: for an animated PNG, the
// default image.
TEST_F(ConvertPhotosTest, MultiFrameSourcesAreNeverReplacedByOneFrame) {
    const QImage still = quadrants(4, 2);
    const struct {
        const char* name;
        QByteArray animation;
    } cases[] = {
        {"anim.webp", animatedWebP({4, 2})},
        {"anim.png", animatedPng({still, still.mirrored(true, true), still.mirrored(true, false)}, false)},
        {"pages.tiff", joinedTiff({still, still.mirrored(true, true)})},
        {"pages-big.tiff", joinedTiff({still, still.mirrored(true, true)}, /*bigTiff=*/true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write(c.name, c.animation);
        // Guards the premise: if a fixture decoded as a single frame, the refusal below would
        // prove nothing.
        ASSERT_GT(ImageSource::open(input)->properties().frameCount, 1);
        for (const ImageFormat target : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Tiff,
                                         ImageFormat::Svg}) {
            SCOPED_TRACE(rawValue(target).toStdString());
            // Replacing the original with one frame would discard the rest, so each target must
            // refuse with MultiframeNotSupported and leave the file byte for byte.
            EXPECT_EQ(errorOf<ConversionError>([&] { realService().convert(input, settings(target, true)); }),
                      ConversionError::Case::MultiframeNotSupported);
            EXPECT_EQ(readFile(input), c.animation);
        }
        // Into a folder, the same inputs convert, yielding the first (for the APNG, the default)
        // image at 4 x 2.
        const auto firstFrame = realService().convert(input, settings(ImageFormat::Tiff));
        const QImage first = readUpright(*firstFrame.outputPath);
        EXPECT_EQ(first.size(), QSize(4, 2));
        // The WebP animation is built from a size alone rather than from still, so only its size
        // can be compared.
        if (!QByteArray(c.name).endsWith(".webp")) {
            // Both sides go to RGB32 so a difference in alpha or storage format alone does not
            // fail the match.
            EXPECT_EQ(first.convertToFormat(QImage::Format_RGB32), still.convertToFormat(QImage::Format_RGB32));
        }
    }
}

TEST_F(ConvertPhotosTest, PhotosBecomePngAndIcoAtTheDefaultQuality) {
    // A pixel-by-pixel varying pattern; for x = 1, y = 0, c = 0 the value is 7919 % 256 = 239, and
    // the modulus keeps every sample within 0..255.
    const QString input = write("plasma.jpg", makeJpeg({.width = 320, .height = 240, .sample = [](int x, int y, int c) {
                                                             return int((x * 7919 + y * 104729 + c * 31) % 256);
                                                         }}));
    const auto png = realService().convert(input, settings(ImageFormat::Png));
    EXPECT_EQ(readUpright(*png.outputPath).size(), QSize(320, 240));
    const auto ico = realService().convert(input, settings(ImageFormat::Ico));
    const QByteArray icon = readFile(*ico.outputPath);
    // A one-image ICO has a 6-byte header and a 16-byte directory entry, so its embedded image
    // data begins at offset 22.
    ASSERT_GT(icon.size(), 22);
    QImage embedded;
    EXPECT_TRUE(embedded.loadFromData(icon.mid(22), "PNG"));
    // The photo is scaled to the 256 x 256 icon size rather than kept at 320 x 240.
    EXPECT_EQ(embedded.size(), QSize(256, 256));
}

// sunset.jpg and sunset.heic both become sunset.webp: each keeps its own file; a file the user had stays.
TEST_F(ConvertPhotosTest, SameNamedInputsGetOutputsOfTheirOwn) {
    // Separate subfolders let two inputs share the base name sunset while both target out/.
    const QString jpeg = write("a/sunset.jpg", makeJpeg({.width = 40, .height = 30}));
    const QString heic = write("b/sunset.heic", *encodeImage(quadrants(40, 30), types::heic, {}));
    write("out/mine.png", "the user's own file");
    const auto first = realService().convert(jpeg, settings(ImageFormat::WebP));
    const auto second = realService().convert(heic, settings(ImageFormat::WebP));
    EXPECT_EQ(*first.outputPath, dir.filePath("out/sunset.webp"));
    // out/sunset.webp already belongs to the JPEG's output, so the HEIC takes the next free name
    // with the suffix 2.
    EXPECT_EQ(*second.outputPath, dir.filePath("out/sunset 2.webp"));
    EXPECT_EQ(readUpright(*second.outputPath).size(), QSize(40, 30));

    ConversionSettings again = settings(ImageFormat::WebP);
    // Naming the entry's own previous output lets the rerun overwrite that file instead of
    // claiming sunset 3.
    again.previousOutput = second.outputPath;
    EXPECT_EQ(*realService().convert(heic, again).outputPath, dir.filePath("out/sunset 2.webp"));

    const QString mine = write("c/mine.jpeg", makeJpeg({.width = 8, .height = 8}));
    const auto converted = realService().convert(mine, settings(ImageFormat::Png));
    // out/mine.png is a file the user placed there, so the converted image avoids it and takes the
    // suffix 2.
    EXPECT_EQ(*converted.outputPath, dir.filePath("out/mine 2.png"));
    EXPECT_EQ(readFile(dir.filePath("out/mine.png")), QByteArray("the user's own file"));
}

TEST_F(ConvertPhotosTest, CmykJpegsConvertToJpeg) {
    const QString input = write("print.jpg", makeJpeg({.width = 48, .height = 24, .colour = JpegColour::Cmyk}));
    const auto result = realService().convert(input, settings(ImageFormat::Jpeg));
    EXPECT_EQ(readUpright(*result.outputPath).size(), QSize(48, 24));
}

// Damaged input is unreadable input: the message must not blame the writing.
TEST_F(ConvertPhotosTest, DamagedInputsAreReportedAsUnreadable) {
    const QByteArray photo = makeJpeg({.width = 640, .height = 480});
    const QString truncated = write("cut.jpg", photo.left(photo.size() / 2));
    QByteArray badCodes = photo;
    // Each pair writes 0xFF then 0x00 across 64 bytes in the middle of the scan data.
    for (qsizetype i = photo.size() / 2; i < photo.size() / 2 + 64; i += 2) {
        badCodes[i] = char(0xFF); // a run of one-bits is no Huffman code
        badCodes[i + 1] = '\0';
    }
    const QString scrambled = write("scrambled.jpg", badCodes);
    // The document breaks off inside an attribute value, so it cannot be parsed as SVG.
    const QString svg = write("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                            "<rect width=\"10\" height=\"10\"/><circle r=\"");
    for (const ImageFormat target : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::WebP}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        for (const QString& damaged : {truncated, scrambled}) {
            EXPECT_EQ(errorOf<ConversionError>([&] { realService().convert(damaged, settings(target)); }),
                      ConversionError::Case::CannotReadImage)
                << damaged.toStdString();
        }
        EXPECT_EQ(errorOf<ConversionError>([&] { realService().convert(svg, settings(target)); }),
                  ConversionError::Case::CannotReadImage);
    }
    // No failed conversion may leave a partial or empty output behind.
    EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files).isEmpty());
}

// 200,000 APP2 segments once took minutes (libjpeg keeps saved markers in a list it walks for each new one):
// only the ICC chunks are kept, within bounds, so the file is read like any other.
TEST_F(ConvertPhotosTest, AFloodOfMarkersIsReadInProportion) {
    const QByteArray photo = makeJpeg({.width = 32, .height = 16});
    // The length 20 is passed explicitly so the embedded zero bytes stay in the array instead of
    // ending the literal early.
    QByteArray segment("\xFF\xE2\x00\x14ICC_PROFILE\x00\x01\x01" "abcd", 20);
    QByteArray flooded = photo.left(2);
    // 200,000 segments of 20 bytes add 4,000,000 bytes; reserving once avoids regrowing the array
    // on each append.
    flooded.reserve(photo.size() + 200000 * segment.size());
    for (int i = 0; i < 200000; ++i)
        flooded += segment;
    // The segments sit right after the two-byte start-of-image marker, ahead of every other
    // segment of the photo.
    flooded += photo.mid(2);
    const QString input = write("flood.jpg", flooded);
    const auto result = realService().convert(input, settings(ImageFormat::Jpeg));
    // Only the pixel size is checked; the case mainly shows the flooded file is read and converted
    // at all.
    EXPECT_EQ(readUpright(*result.outputPath).size(), QSize(32, 16));
}

} // namespace

#pragma GCC diagnostic pop
