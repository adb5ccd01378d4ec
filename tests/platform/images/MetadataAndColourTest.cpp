// SPDX-License-Identifier: MIT
#include "support/ExifFixtures.h"
#include "ImageFixtures.h"

#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"

#include <QColorSpace>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

// A 64 x 32 photo stored on its side (orientation 6) with camera, date and position tags.
QByteArray taggedPhoto() {
    EncodeOptions options;
    options.lossyQuality = 0.9;
    const QByteArray jpeg = *encodeImage(test::makePicture(64, 32), types::jpeg, options);
    return test::withExifTags(jpeg, {{"Exif.Image.Make", "Kestrel"},
                                     {"Exif.Image.Model", "KV-1"},
                                     {"Exif.Image.Orientation", "6"},
                                     {"Exif.Photo.DateTimeOriginal", "2023:04:05 06:07:08"},
                                     {"Exif.Photo.PixelXDimension", "64"},
                                     {"Exif.Photo.PixelYDimension", "32"},
                                     {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                                     {"Exif.GPSInfo.GPSLatitude", "48/1 30/1 0/1"}});
}

// Orientation 6 is reported as read, and the tags are split into three dictionaries by their
// group: Image keys go to tiff, Photo keys to exif and GPSInfo keys to gps. The rational latitude
// "48/1 30/1 0/1" comes back as a list of three doubles, 48, 30 and 0.
TEST(ExifMetadata, SourceReportsExifTiffAndGpsDictionaries) {
    const auto source = ImageSource::fromData(taggedPhoto());
    ASSERT_TRUE(source);
    const ImageProperties& properties = source->properties();
    EXPECT_EQ(properties.orientation, 6);
    EXPECT_EQ(properties.metadata.tiff.value("Make").toString(), "Kestrel");
    EXPECT_EQ(properties.metadata.tiff.value("Orientation").toInt(), 6);
    EXPECT_EQ(properties.metadata.exif.value("DateTimeOriginal").toString(), "2023:04:05 06:07:08");
    EXPECT_EQ(properties.metadata.gps.value("GPSLatitudeRef").toString(), "N");
    EXPECT_EQ(properties.metadata.gps.value("GPSLatitude").toList(), (QVariantList{48.0, 30.0, 0.0}));
    EXPECT_FALSE(properties.metadata.exifBlock.isEmpty());

    // The same photo is written to a real file so that readFrom takes the path route as well. A
    // missing path and bytes that are not an image both give empty metadata, not a failure.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(taggedPhoto());
    file.close();
    EXPECT_EQ(ExifMetadata::readFrom(path).tiff.value("Model").toString(), "KV-1");
    EXPECT_TRUE(ExifMetadata::readFrom(folder.filePath(QStringLiteral("missing.jpg"))).isEmpty());
    EXPECT_TRUE(ExifMetadata::readFromData("not an image").isEmpty());
}

// One encoder target for the metadata and colour tests. Every row sets a compression, but only the
// two TIFF rows differ in it, so TIFF is checked with both LZW and JPEG compression.
struct Output {
    const char* name;
    QString type;
    TiffCompression compression;
};

const Output outputs[] = {
    {"jpeg", types::jpeg, TiffCompression::Lzw},      {"png", types::png, TiffCompression::Lzw},
    {"tiff_lzw", types::tiff, TiffCompression::Lzw},  {"tiff_jpeg", types::tiff, TiffCompression::Jpeg},
    {"webp", types::webp, TiffCompression::Lzw},      {"heic", types::heic, TiffCompression::Lzw},
    {"heif", types::heif, TiffCompression::Lzw},
};

// The source decodes to 32 x 64 because orientation 6 is a quarter turn. When those upright pixels
// are written with the source's metadata, each format must store Orientation 1 and swap
// PixelXDimension and PixelYDimension to 32 and 64. Otherwise a reader would turn the picture a
// second time.
TEST(ExifMetadata, CarriedIntoEachFormatWithUprightOrientationWhenAsked) {
    const auto source = ImageSource::fromData(taggedPhoto());
    ASSERT_TRUE(source);
    const QImage upright = *source->decodeFirstImage();
    ASSERT_EQ(upright.size(), QSize(32, 64));
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name);
        EncodeOptions options;
        options.tiffCompression = output.compression;
        options.metadata = source->properties().metadata;
        const auto bytes = encodeImage(upright, output.type, options);
        ASSERT_TRUE(bytes);
        const auto written = ImageSource::fromData(*bytes);
        ASSERT_TRUE(written);
        const ExifMetadata& metadata = written->properties().metadata;
        EXPECT_EQ(metadata.tiff.value("Make").toString(), "Kestrel");
        EXPECT_EQ(metadata.exif.value("DateTimeOriginal").toString(), "2023:04:05 06:07:08");
        EXPECT_EQ(metadata.gps.value("GPSLatitudeRef").toString(), "N");
        EXPECT_EQ(metadata.tiff.value("Orientation").toInt(), 1);
        EXPECT_EQ(metadata.exif.value("PixelXDimension").toInt(), 32);
        EXPECT_EQ(metadata.exif.value("PixelYDimension").toInt(), 64);
        EXPECT_EQ(written->properties().orientation, 1);
        // The pixels were already upright: nothing turns them again.
        const auto decoded = written->decodeFirstImage();
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), QSize(32, 64));
        // The threshold of 6 leaves room for lossy formats such as JPEG, WebP and HEIC to drift a
        // little from the upright pixels.
        EXPECT_LT(test::meanChannelDifference(*decoded, upright), 6.0);
    }
}

// Without options.metadata, no format written from the photo carries its Make or any GPS tag.
TEST(ExifMetadata, DroppedWhenNotAsked) {
    const auto source = ImageSource::fromData(taggedPhoto());
    const QImage upright = *source->decodeFirstImage();
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name);
        EncodeOptions options;
        options.tiffCompression = output.compression;
        const auto written = ImageSource::fromData(*encodeImage(upright, output.type, options));
        ASSERT_TRUE(written);
        EXPECT_FALSE(written->properties().metadata.tiff.contains("Make"));
        EXPECT_TRUE(written->properties().metadata.gps.isEmpty());
    }
    // BMP holds no metadata: asking for it still writes a good file.
    EncodeOptions options;
    // BMP is handed the full metadata and must still encode; reading it back gives empty metadata.
    options.metadata = source->properties().metadata;
    const auto bmp = encodeImage(upright, types::bmp, options);
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(ImageSource::fromData(*bmp)->properties().metadata.isEmpty());
}

// The metadata holds no Orientation key, yet the written JPEG has Orientation "1".
// test::exifTagsOf reads the tags back under exiv2-style keys.
TEST(ExifMetadata, MetadataMadeByHandIsWritten) {
    ExifMetadata metadata;
    metadata.tiff.insert("Make", "Handmade");
    metadata.exif.insert("DateTimeOriginal", "2020:01:02 03:04:05");
    EncodeOptions options;
    options.metadata = metadata;
    const auto bytes = encodeImage(test::makePicture(16, 16), types::jpeg, options);
    ASSERT_TRUE(bytes);
    const test::ExifTags tags = test::exifTagsOf(*bytes);
    EXPECT_EQ(tags.at("Exif.Image.Make"), "Handmade");
    EXPECT_EQ(tags.at("Exif.Photo.DateTimeOriginal"), "2020:01:02 03:04:05");
    EXPECT_EQ(tags.at("Exif.Image.Orientation"), "1");
}

// The profiles are compared as QColorSpace values, not as bytes. The written profile only has to
// describe the same colour space, both in the reported properties and on the decoded image.
TEST(ImageColour, IccProfileTravelsIntoFormatsThatHoldOne) {
    const QByteArray icc = test::testIccProfile();
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name);
        EncodeOptions options;
        options.tiffCompression = output.compression;
        options.iccProfile = icc;
        const auto written = ImageSource::fromData(*encodeImage(test::makePicture(16, 16), output.type, options));
        ASSERT_TRUE(written);
        EXPECT_EQ(QColorSpace::fromIccProfile(written->properties().iccProfile), QColorSpace::fromIccProfile(icc));
        EXPECT_EQ(written->decodeFirstImage()->colorSpace(), QColorSpace::fromIccProfile(icc));
    }
}

// Bytes 16 to 19 of an ICC header hold the profile's data colour space signature. Writing "CMYK"
// there makes the RGB test profile claim CMYK data, and each of these RGB outputs must then leave
// it out.
TEST(ImageColour, ProfileOfAnotherColourModelIsLeftOut) {
    QByteArray cmyk = test::testIccProfile();
    cmyk.replace(16, 4, "CMYK");
    EncodeOptions options;
    options.iccProfile = cmyk;
    for (const QString& type : {types::jpeg, types::png, types::webp, types::tiff}) {
        const auto written = ImageSource::fromData(*encodeImage(test::makePicture(16, 16), type, options));
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->properties().iccProfile.isEmpty()) << type.toStdString();
    }
}

// BMP stores no profile, so Display P3 pixels have to be converted before writing. The expected
// colour comes from Qt's own conversion, which the first assertion shows differs from the stored
// (200, 100, 50). The three channel differences may sum to at most 3.
TEST(ImageColour, BmpPixelsAreConvertedToSrgb) {
    QImage wide(4, 4, QImage::Format_RGB32);
    wide.fill(QColor(200, 100, 50));
    wide.setColorSpace(QColorSpace::DisplayP3);
    const QColor inSrgb = wide.convertedToColorSpace(QColorSpace::SRgb).pixelColor(1, 1);
    ASSERT_NE(inSrgb, QColor(200, 100, 50));
    const auto bmp = ImageSource::fromData(*encodeImage(wide, types::bmp, {}));
    ASSERT_TRUE(bmp);
    const QColor written = bmp->decodeFirstImage()->pixelColor(1, 1);
    EXPECT_LE(std::abs(written.red() - inSrgb.red()) + std::abs(written.green() - inSrgb.green()) +
                  std::abs(written.blue() - inSrgb.blue()),
              3);
}

} // namespace
} // namespace kv
