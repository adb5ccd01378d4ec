// SPDX-License-Identifier: MIT
// JPEG to WebP: photo JPEGs hand their own luma and chroma planes to the encoder; every other JPEG is decoded to
// RGB first. Whichever way a file goes, the WebP shows its upright picture, and a damaged file gets one answer.
#include "engine/Errors.h"
#include "engine/conversion/ImageConversionService.h"
#include "../jpeg/JpegFixtures.h"
#include "platform/images/ImageSource.h"
#include "platform/images/JpegPlanesToWebP.h"
#include "platform/images/WebPCoder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace kv;
using namespace kv::test;

namespace {

// Smooth colour in every direction, far from the ends of the range: lossy coding keeps it close, so a plane
// mixed up, shifted or read with the wrong stride shows at once.
int smoothSample(int x, int y, int c, int width, int height) {
    // A single column or row would divide by zero, so it takes the middle (0.5). Otherwise u runs
    // from 0 at the left edge to 1 at the right; for width 64, x = 63 gives u = 1.
    const double u = width > 1 ? double(x) / (width - 1) : 0.5;
    const double v = height > 1 ? double(y) / (height - 1) : 0.5;
    switch (c) {
    // Channel 0 climbs from 40 to 210 across the picture; for example, u = 0.5 gives 125.
    case 0: return int(40 + 170 * u);
    // Channel 1 falls from 210 at the top to 60 at the bottom, so it moves along the other axis
    // from channel 0.
    case 1: return int(210 - 150 * v);
    // sin² stays within 0..1, so channel 2 stays within 70..160 and changes along the diagonal u +
    // v.
    default: return int(70 + 90 * std::sin(3.0 * (u + v)) * std::sin(3.0 * (u + v)));
    }
}

// Quality 95 keeps coding loss small, so the 3.0 tolerance below measures the conversion itself.
// The Half chroma default is what the cases table calls 4:2:0.
JpegFixture photo(int width, int height, JpegChroma chroma = JpegChroma::Half) {
    JpegFixture f;
    f.width = width;
    f.height = height;
    f.chroma = chroma;
    f.quality = 95;
    // Width and height are captured by value, so the sampler stays valid after photo returns.
    f.sample = [width, height](int x, int y, int c) { return smoothSample(x, y, c, width, height); };
    return f;
}

// Mean absolute difference of the colour channels of two pictures of the same size (0-255 scale).
double meanDifference(const QImage& a, const QImage& b) {
    // RGBX8888 fixes four bytes per pixel in R, G, B order, so every fourth byte (i % 4 == 3) is
    // padding and is skipped.
    const QImage x = a.convertToFormat(QImage::Format_RGBX8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBX8888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // Both pictures must have the same size: only x's dimensions bound the loop.
        for (int i = 0; i < x.width() * 4; ++i)
            sum += (i % 4 == 3) ? 0 : std::abs(int(p[i]) - int(q[i]));
    }
    // The sum is divided by pixels times three channels; for a 2×1 picture whose sum is 12, the
    // result is 12 / 6 = 2.
    return sum / (double(x.width()) * x.height() * 3);
}

class JpegToWebPTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.isValid()); }

    ConversionSettings settings() const {
        ConversionSettings s;
        s.targetFormat = ImageFormat::WebP;
        s.quality = 90;
        s.outputFolder = work.filePath(QStringLiteral("out"));
        return s;
    }
    // Every case writes to the same name, so each iteration overwrites the last input.
    QString input(const QString& name, const QByteArray& bytes) const {
        const QString path = work.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    QTemporaryDir work;
};

TEST_F(JpegToWebPTest, EveryKindOfJpegBecomesItsUprightPicture) {
    JpegFixture progressive = photo(40, 40);
    progressive.progressive = true;
    JpegFixture gray = photo(20, 10);
    gray.colour = JpegColour::Gray;
    JpegFixture cmyk = photo(24, 16);
    cmyk.colour = JpegColour::Cmyk;
    JpegFixture turned = photo(40, 24);
    // EXIF orientation 6 is a quarter turn, so the upright picture of this 40×24 JPEG is 24×40.
    turned.exif = exifWithOrientation(6);
    const struct {
        const char* name;
        JpegFixture fixture;
        QSize upright;
        bool planes; // whether the JPEG's own planes can be encoded
    } cases[] = {
        {"4:2:0, whole blocks", photo(64, 48), {64, 48}, true},
        {"4:2:0, odd sides", photo(37, 23), {37, 23}, true},
        {"4:2:0, one pixel", photo(1, 1), {1, 1}, true},
        {"4:2:0, one row", photo(50, 1), {50, 1}, true},
        {"4:2:0, progressive", progressive, {40, 40}, true},
        {"4:4:4", photo(33, 17, JpegChroma::Full), {33, 17}, false},
        {"4:2:2", photo(33, 17, JpegChroma::HalfAcross), {33, 17}, false},
        {"grayscale", gray, {20, 10}, false},
        {"CMYK", cmyk, {24, 16}, false},
        {"4:2:0 turned a quarter", turned, {24, 40}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = makeJpeg(c.fixture);
        ASSERT_FALSE(jpeg.isEmpty());
        // The planes path is tried on its own first, with no profile or EXIF. The conversion below
        // must then give the same upright picture whether or not that path takes the file.
        EXPECT_EQ(images::jpegPlanesToWebP(jpeg, 0.9, {}, {}).outcome,
                  c.planes ? images::JpegPlanesOutcome::Encoded : images::JpegPlanesOutcome::NotTaken);

        const QString path = input(QStringLiteral("photo.jpg"), jpeg);
        const ProcessingResult result = ImageConversionService().convert(path, settings());
        // value_or turns a missing output path into an empty one without throwing, so the
        // has_value check reports the failure.
        const std::optional<QImage> written = WebPCoder::shared().decode(readFile(result.outputPath.value_or(QString())));
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->size(), c.upright);
        // The reference decoder must also apply the orientation: its size is asserted upright
        // before the pictures are compared.
        const std::optional<QImage> expected = ImageSource::fromData(jpeg)->decodeFirstImage();
        ASSERT_TRUE(expected.has_value());
        ASSERT_EQ(expected->size(), c.upright);
        // The WebP may stray from the reference by less than 3 levels on average per channel.
        EXPECT_LT(meanDifference(*written, *expected), 3.0);
    }
}

TEST_F(JpegToWebPTest, PlanesMapOntoWebPsRangesAtTheExtremes) {
    // Black, white and the most saturated colours: a range left unmapped or clipped shows as a shift here.
    const struct {
        const char* name;
        int rgb[3];
    } colours[] = {{"black", {0, 0, 0}}, {"white", {255, 255, 255}}, {"red", {255, 0, 0}},
                   {"blue", {0, 0, 255}}, {"mid gray", {128, 128, 128}}};
    for (const auto& colour : colours) {
        SCOPED_TRACE(colour.name);
        JpegFixture f = photo(32, 32);
        // colour is captured by reference, which is sound only because makeJpeg runs within the
        // same iteration.
        f.sample = [&colour](int, int, int c) { return colour.rgb[c]; };
        const QByteArray jpeg = makeJpeg(f);
        // Quality 1.0 keeps coding loss small, so any shift left over comes from mapping the
        // planes' ranges.
        const images::JpegPlanesWebP webp = images::jpegPlanesToWebP(jpeg, 1.0, {}, {});
        ASSERT_EQ(webp.outcome, images::JpegPlanesOutcome::Encoded);
        const std::optional<QImage> written = WebPCoder::shared().decode(webp.file);
        ASSERT_TRUE(written.has_value());
        // The sample is the centre of a flat 32×32 picture, away from the edges.
        const QRgb pixel = written->pixel(16, 16);
        EXPECT_NEAR(qRed(pixel), colour.rgb[0], 6);
        EXPECT_NEAR(qGreen(pixel), colour.rgb[1], 6);
        EXPECT_NEAR(qBlue(pixel), colour.rgb[2], 6);
    }
}

TEST_F(JpegToWebPTest, ProfileAndMetadataTravelOnThePlanesWay) {
    JpegFixture f = photo(48, 32);
    f.exif = exifWithOrientation(1);
    const QByteArray jpeg = makeJpeg(f);
    // Arbitrary bytes serve as the profile: the planes path must carry them unchanged, not parse
    // them.
    const images::JpegPlanesWebP webp = images::jpegPlanesToWebP(jpeg, 0.9, QByteArray("profile bytes"), f.exif);
    ASSERT_EQ(webp.outcome, images::JpegPlanesOutcome::Encoded);
    EXPECT_EQ(WebPCoder::iccProfileOf(webp.file), QByteArray("profile bytes"));
    // The EXIF block must appear byte for byte inside the WebP.
    EXPECT_TRUE(webp.file.contains(f.exif));
}

TEST_F(JpegToWebPTest, ADamagedJpegGetsOneAnswerWhicheverWayItGoes) {
    // Half chroma goes through the planes path and Full through RGB decoding. Both must fail with
    // the same kind and reason.
    for (const JpegChroma chroma : {JpegChroma::Half, JpegChroma::Full}) {
        const QByteArray jpeg = makeJpeg(photo(64, 64, chroma));
        // Keeping two thirds of the file cuts the entropy-coded data partway through.
        const QByteArray cut = jpeg.left(jpeg.size() * 2 / 3);
        const QString path = input(QStringLiteral("cut.jpg"), cut);
        try {
            ImageConversionService().convert(path, settings());
            ADD_FAILURE() << "a truncated JPEG was converted";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.kind(), ConversionError::Case::CannotReadImage);
            EXPECT_EQ(error.reason(), ImageSource::dataEndsEarlyReason());
        }
        // A failed conversion must leave no partial output behind.
        EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("out/cut.webp"))));
        // The input file must be left exactly as it was.
        EXPECT_EQ(readFile(path), cut);
    }
    const QByteArray whole = makeJpeg(photo(64, 64));
    // Called directly, the planes path reports the cut file as Damaged rather than declining it.
    EXPECT_EQ(images::jpegPlanesToWebP(whole.left(whole.size() * 2 / 3), 0.9, {}, {}).outcome,
              images::JpegPlanesOutcome::Damaged);
    // Bytes that are not a JPEG at all are declined (NotTaken), so they go to the other path.
    EXPECT_EQ(images::jpegPlanesToWebP("no JPEG at all", 0.9, {}, {}).outcome,
              images::JpegPlanesOutcome::NotTaken);
}

} // namespace
