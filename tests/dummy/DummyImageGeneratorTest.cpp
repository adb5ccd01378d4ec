// SPDX-License-Identifier: MIT
#include "DummyTestSupport.h"

#include "dummy/DummyImageGenerator.h"
#include "support/TestFiles.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Pixels of `area` within a small distance of `colour` (JPEG moves colours a little).
int pixelsNear(const QImage& image, const QColor& colour, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 1 when the summed red, green and blue differences are under 40,
            // so (250, 250, 250) against white differs by 15 and counts; alpha is not compared.
            count += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) < 40;
        }
    }
    return count;
}

TEST(DummyImageGeneratorTest, TheLabelIsAFifthOfTheShorterSideBetween24And120Points) {
    // Each case is the shorter side divided by five, clamped to 24–120: 300x400 gives 300 / 5 =
    // 60, 125x10000 gives 25, 1920x1080 gives 216 and is cut to 120, and 100x50 gives 10 and is
    // raised to 24.
    const QList<std::tuple<int, int, double>> cases{
        {800, 600, 120}, {300, 400, 60}, {100, 50, 24}, {1, 1, 24}, {1920, 1080, 120}, {200, 100, 24}, {125, 10000, 25},
    };
    for (const auto& [width, height, size] : cases)
        EXPECT_DOUBLE_EQ(DummyImageGenerator::labelFontSize(width, height), size) << width << "x" << height;
    // The label puts a multiplication sign between spaces, and stays the same for extreme ratios
    // such as 10000x1.
    EXPECT_EQ(DummyImageGenerator::labelText(1920, 1080), QStringLiteral("1920 \u00D7 1080"));
    EXPECT_EQ(DummyImageGenerator::labelText(10000, 1), QStringLiteral("10000 \u00D7 1"));
}

// The label is drawn as large as the rule allows and smaller when it would not fit: its ink stays inside the
// image with room to spare on every side, and it is still a good part of the image wide.
TEST(DummyImageGeneratorTest, TheLabelsInkLiesInsideTheImage) {
    struct Case {
        int width;
        int height;
        // A short, very wide image such as 2000x90 is bounded by its height, so its case asks for
        // only 5% of the width.
        double minimumInkShare; // of the width, so that the label stays readable
    };
    const Case cases[] = {{512, 512, 0.6}, {100, 100, 0.6}, {800, 600, 0.5}, {300, 80, 0.3}, {40, 30, 0.5},
                          {2000, 90, 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const QImage image = DummyImageGenerator::render(c.width, c.height, Qt::white);
        // `ink` grows to the bounding box of every pixel that is not pure white, starting from an
        // empty rectangle.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        // Every edge row and column is background, and a margin of about a twentieth of the side too.
        const int marginX = std::max(2, c.width / 20) - 1;
        const int marginY = std::max(2, c.height / 20) - 1;
        EXPECT_GE(ink.left(), marginX);
        EXPECT_LE(ink.right(), c.width - 1 - marginX);
        EXPECT_GE(ink.top(), marginY);
        EXPECT_LE(ink.bottom(), c.height - 1 - marginY);
        EXPECT_GE(ink.width(), c.width * c.minimumInkShare);
        // Centred across.
        EXPECT_NEAR(ink.center().x(), c.width / 2.0, c.width * 0.05 + 2);
    }
    // A label that fits keeps the size of the rule.
    QImage device(800, 600, QImage::Format_RGB32);
    // 2835 dots per metre is about 72 dots per inch, which gives the device a fixed resolution for
    // measuring the label.
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    // For 800x600 the rule gives 120 and the label fits unchanged. For 512x512 the rule would give
    // 102.4, but the fitted size must be smaller; `value_or(200)` makes a missing result fail
    // instead of pass.
    EXPECT_DOUBLE_EQ(DummyImageGenerator::fittedLabelSize(800, 600, &device).value_or(0), 120);
    EXPECT_LT(DummyImageGenerator::fittedLabelSize(512, 512, &device).value_or(200), 102.4);
    // An image too small for any readable label carries none.
    EXPECT_FALSE(DummyImageGenerator::fittedLabelSize(1, 1, &device));
    // With no label, a 1x1 render is only background.
    EXPECT_EQ(DummyImageGenerator::render(1, 1, Qt::white).pixelColor(0, 0), QColor(Qt::white));
}

TEST(DummyImageGeneratorTest, TheLabelIsBlackOnLightBackgroundsAndWhiteOnDarkOnes) {
    // The 0.49 and 0.51 greys on either side of the middle fix the switch between white and black
    // text near half brightness.
    const QList<std::pair<QColor, QColor>> cases{
        {Qt::white, Qt::black},
        {Qt::black, Qt::white},
        {QColor::fromRgbF(0.49f, 0.49f, 0.49f), Qt::white},
        {QColor::fromRgbF(0.51f, 0.51f, 0.51f), Qt::black},
        {QColor(Qt::yellow), Qt::black}, // 0.886
        {QColor(Qt::blue), Qt::white},   // 0.114
        {QColor(0, 255, 0), Qt::black},  // 0.587
        {QColor(255, 0, 0), Qt::white},  // 0.299
    };
    for (const auto& [background, text] : cases)
        EXPECT_EQ(DummyImageGenerator::labelColour(background), text) << background.name().toStdString();
}

TEST(DummyImageGeneratorTest, WritesTheColourWithItsSizeInTheMiddle) {
    QTemporaryDir dir;
    const DummyImageGenerator generator;
    // JPEG changes colours slightly, so that case uses a saturated blue background with white text
    // to stay far from the background after compression.
    const QList<std::tuple<DummyImageFormat, QColor, QColor>> cases{
        {DummyImageFormat::Png, QColor(Qt::white), QColor(Qt::black)},
        {DummyImageFormat::Jpeg, QColor(20, 40, 160), QColor(Qt::white)},
    };
    for (const auto& [format, background, text] : cases) {
        const DummyFileResult result = generator.generateImage(
            DummyImageSettings{800, 600, format, background}, numberedTarget(dir.path(), QStringLiteral("img"), fileExtension(format)));
        QImageReader reader(result.path);
        // The reader must find the format that was asked for, which shows the generator wrote a
        // real PNG or JPEG.
        EXPECT_EQ(reader.format(), format == DummyImageFormat::Png ? QByteArray("png") : QByteArray("jpeg"));
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), QSize(800, 600));
        // Corners keep the background; the middle band holds the label, in the label colour.
        const QColor corner = image.pixelColor(5, 5);
        // A tolerance of 3 per channel leaves room for JPEG compression at the corner.
        EXPECT_NEAR(corner.red(), background.red(), 3);
        EXPECT_NEAR(corner.blue(), background.blue(), 3);
        // Rows 230 to 369 lie around the vertical middle of 600; with a 120-point label they must
        // hold more than 3000 label-coloured pixels, while the top 150 rows hold none.
        EXPECT_GT(pixelsNear(image, text, QRect(0, 230, 800, 140)), 3000);
        EXPECT_EQ(pixelsNear(image, text, QRect(0, 0, 800, 150)), 0);
    }
}

TEST(DummyImageGeneratorTest, ATranslucentBackgroundKeepsItsOpacityInPng) {
    QTemporaryDir dir;
    // The 64x64 PNG is written to an exact file name, with no numbering.
    const DummyFileResult result = DummyImageGenerator().generateImage(
        DummyImageSettings{64, 64, DummyImageFormat::Png, QColor(255, 0, 0, 128)}, fileIn(dir.path(), QStringLiteral("a.png")));
    const QImage image(result.path);
    // Alpha 128 must survive within 1, and red reads back as full 255, not darkened by the
    // translucency.
    EXPECT_NEAR(image.pixelColor(0, 0).alpha(), 128, 1);
    EXPECT_EQ(image.pixelColor(0, 0).red(), 255);
}

TEST(DummyImageGeneratorTest, SidesFrom1To10000AreAcceptedAndOthersRefusedBeforeDrawing) {
    QTemporaryDir dir;
    const DummyImageGenerator generator;
    // Both extreme sizes go through the same numbered target, so they become ok_1.png and
    // ok_2.png.
    for (const QSize size : {QSize(1, 1), QSize(10000, 10000)}) {
        const DummyFileResult result = generator.generateImage(
            DummyImageSettings{size.width(), size.height(), DummyImageFormat::Png, Qt::gray},
            numberedTarget(dir.path(), QStringLiteral("ok"), QStringLiteral("png")));
        EXPECT_EQ(QImageReader(result.path).size(), size);
    }
    // Too wide, zero and negative sides must all throw `InvalidDimensions`.
    for (const QSize size : {QSize(10001, 10), QSize(0, 10), QSize(10, -1)}) {
        try {
            generator.generateImage(DummyImageSettings{size.width(), size.height(), DummyImageFormat::Png, Qt::gray},
                                    fileIn(dir.path(), QStringLiteral("refused.png")));
            ADD_FAILURE() << size.width() << "x" << size.height();
        } catch (const DummyFileError& error) {
            EXPECT_EQ(error.kind(), DummyFileError::Case::InvalidDimensions);
        }
    }
    // Only the two accepted images are present, so no refused size left even a partial refused.png
    // behind.
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{QStringLiteral("ok_1.png"), QStringLiteral("ok_2.png")}));
}

TEST(DummyImageGeneratorTest, AnImageThatCannotBeWrittenIsASaveError) {
    QTemporaryDir dir;
    try {
        // Default settings are written into a folder "gone" that was never created, so saving has
        // to fail.
        DummyImageGenerator().generateImage(DummyImageSettings{}, fileIn(dir.filePath(QStringLiteral("gone")), QStringLiteral("a.png")));
        FAIL() << "wrote into a missing folder";
    } catch (const DummyFileError& error) {
        // The failure is reported as `CannotSaveImage`, not as a platform error.
        EXPECT_EQ(error.kind(), DummyFileError::Case::CannotSaveImage);
    }
}

} // namespace
