// SPDX-License-Identifier: MIT
#include "support/ExifFixtures.h"
#include "ImageFixtures.h"

#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Visual sides of an upright picture, used to say where a stored row or column ends up.
enum Side { Top, Bottom, Left, Right };

Side opposite(Side side) {
    switch (side) {
    case Top:
        return Bottom;
    case Bottom:
        return Top;
    case Left:
        return Right;
    default:
        return Left;
    }
}

// The orientation tag's meaning: which visual side the stored first row and first column lie on.
struct Meaning {
    Side firstRow;
    Side firstColumn;
};
// Indexed directly by the orientation value, so entry 0 is unused. For example, orientation 6 is
// {Right, Top}: the stored first row lies on the visual right and the stored first column along
// the top.
const Meaning meanings[9] = {{},           {Top, Left},  {Top, Right},  {Bottom, Right}, {Bottom, Left},
                             {Left, Top},  {Right, Top}, {Right, Bottom}, {Left, Bottom}};

// Stored pixels: four quadrants, red at the first row and column, green at the first row's end, blue at the
// first column's end, white opposite.
QImage storedQuadrants() {
    // Four 32 x 16 quadrants, so after any of the eight orientations each colour still fills one
    // quarter of the upright picture.
    QImage image(64, 32, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 16, Qt::red);
    painter.fillRect(32, 0, 32, 16, Qt::green);
    painter.fillRect(0, 16, 32, 16, Qt::blue);
    painter.fillRect(32, 16, 32, 16, Qt::white);
    return image;
}

// The colour near the visual corner where the two sides meet.
QColor colourAt(const QImage& upright, Side a, Side b) {
    // Samples a quarter of the way in from the chosen edges. In a 32 x 64 upright image, the
    // top-left sample is at (8, 16), well inside one quadrant.
    const bool top = a == Top || b == Top;
    const bool left = a == Left || b == Left;
    const int x = left ? upright.width() / 4 : upright.width() * 3 / 4;
    const int y = top ? upright.height() / 4 : upright.height() * 3 / 4;
    return upright.pixelColor(x, y);
}

// The loose tolerance of 40 per channel lets lossy encodings blur across quadrant borders without
// failing the check.
bool near(const QColor& actual, const QColor& expected) {
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40 &&
           std::abs(actual.blue() - expected.blue()) < 40;
}

// Orientations 5 to 8 swap width and height. As a trace for orientation 6: red is expected at
// (Right, Top), the top-right; green at (Right, Bottom); and blue at (Left, Top).
void expectUpright(const QImage& upright, int orientation) {
    const Meaning m = meanings[orientation];
    EXPECT_EQ(upright.size(), orientation >= 5 ? QSize(32, 64) : QSize(64, 32));
    EXPECT_TRUE(near(colourAt(upright, m.firstRow, m.firstColumn), Qt::red));
    EXPECT_TRUE(near(colourAt(upright, m.firstRow, opposite(m.firstColumn)), Qt::green));
    EXPECT_TRUE(near(colourAt(upright, opposite(m.firstRow), m.firstColumn), Qt::blue));
}

QByteArray encoded(const QString& type) {
    EncodeOptions options;
    options.lossyQuality = 0.95;
    return *encodeImage(storedQuadrants(), type, options);
}

// WebP gets its EXIF block at encode time through WebPCoder. The other types have the tags added
// to already encoded bytes.
QByteArray withOrientation(const QString& type, int orientation) {
    const test::ExifTags tags{{"Exif.Image.Orientation", std::to_string(orientation)}};
    if (type == types::webp)
        return *WebPCoder::shared().encode(storedQuadrants(), 0.95, {}, test::exifBlockWith(tags));
    return test::withExifTags(encoded(type), tags);
}

// For every type and all eight values, the properties report the size as stored, 64 x 32, while
// the decoded image comes back upright. A second turn would place the quadrants wrongly.
TEST(ImageOrientation, ExifOrientationIsAppliedOnce) {
    for (const QString& type : {types::jpeg, types::png, types::tiff, types::webp}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(type.toStdString() + " orientation " + std::to_string(orientation));
            const auto source = ImageSource::fromData(withOrientation(type, orientation));
            ASSERT_TRUE(source);
            EXPECT_EQ(source->properties().orientation, orientation);
            EXPECT_EQ(source->properties().pixelSize, QSize(64, 32)); // as stored
            const auto image = source->decodeFirstImage();
            ASSERT_TRUE(image);
            expectUpright(*image, orientation);
        }
    }
}

// A HEIC file whose rotation and mirroring boxes (written by libheif for the orientation) turn the stored
// pixels upright, with the same orientation also in its EXIF block.
QByteArray heicWithOrientation(int orientation) {
    return test::heicOf(storedQuadrants(), orientation,
                        test::exifBlockWith({{"Exif.Image.Orientation", std::to_string(orientation)}}));
}

// The HEIC carries the turn twice, in its boxes and in its EXIF. The upright check shows only one
// of them is applied, and the reported orientation still matches the value.
TEST(ImageOrientation, HeifRotationIsAppliedOnceAndReportedAsOrientation) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const auto source = ImageSource::fromData(heicWithOrientation(orientation));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->typeIdentifier(), types::heic);
        EXPECT_EQ(source->properties().orientation, orientation);
        EXPECT_EQ(source->properties().pixelSize, QSize(64, 32));
        const auto image = source->decodeFirstImage();
        ASSERT_TRUE(image);
        expectUpright(*image, orientation);
    }
}

// Values outside 1 to 8 are reported as 1 and the pixels are left as stored.
TEST(ImageOrientation, UnknownOrientationValueLeavesPixelsAsStored) {
    const auto source = ImageSource::fromData(withOrientation(types::jpeg, 9));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->properties().orientation, 1);
    expectUpright(*source->decodeFirstImage(), 1);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// A JPEG asked for fewer pixels decodes at 1/2, 1/4 or 1/8 of its stored size, never below what was asked, the
// sides of a quarter-turned file taken upright; other formats come whole.
TEST(ReducedDecoding, JpegsComeAtTheSmallestScaleThatStillGivesTheRequest) {
    // The requested size is a minimum. For example, an eighth of 800 x 600 is 100 x 75, which
    // satisfies 100 x 75 but is one row short for 100 x 76, so a quarter (200 x 150) is used
    // instead. For the turned file the request is taken upright: 76 x 100 is one column more than
    // an eighth's 75 x 100, so the quarter's 150 x 200 is returned.
    const QImage picture = test::makePicture(800, 600);
    EncodeOptions nearlyLossless;
    nearlyLossless.lossyQuality = 0.95;
    const QByteArray jpeg = *encodeImage(picture, types::jpeg, nearlyLossless);
    const QByteArray turned = test::withExifTags(jpeg, {{"Exif.Image.Orientation", "6"}});
    const QByteArray png = *encodeImage(picture, types::png, EncodeOptions{});
    const struct {
        const char* name;
        const QByteArray* file;
        QSize atLeast;
        QSize expected;
    } cases[] = {
        {"no request", &jpeg, QSize(), {800, 600}},
        {"an eighth", &jpeg, {100, 75}, {100, 75}},
        {"a quarter: an eighth is one row short", &jpeg, {100, 76}, {200, 150}},
        {"a half", &jpeg, {300, 200}, {400, 300}},
        {"whole: more than half asked", &jpeg, {401, 10}, {800, 600}},
        {"more than the file has", &jpeg, {2000, 2000}, {800, 600}},
        {"turned: upright request", &turned, {75, 100}, {75, 100}},
        {"turned: a quarter", &turned, {76, 100}, {150, 200}},
        {"PNG comes whole", &png, {100, 75}, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ImageSource> source = ImageSource::fromData(*c.file);
        ASSERT_TRUE(source);
        const std::optional<QImage> image = source->decodeFirstImage(c.atLeast);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.expected);
    }
    // The reduced pixels are the picture, smaller.
    const std::optional<QImage> quarter = ImageSource::fromData(jpeg)->decodeFirstImage(QSize(200, 150));
    // A smooth Qt downscale serves as reference; a mean channel difference under 4 shows the
    // reduced decode is the same picture, not a crop or a garbled one.
    const QImage expected = picture.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LT(test::meanChannelDifference(quarter->convertToFormat(QImage::Format_ARGB32),
                                          expected.convertToFormat(QImage::Format_ARGB32)),
              4.0);
}

} // namespace
} // namespace kv
