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
            count += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) < 40;
        }
    }
    return count;
}

TEST(DummyImageGeneratorTest, TheLabelIsAFifthOfTheShorterSideBetween24And120Points) {
    const QList<std::tuple<int, int, double>> cases{
        {800, 600, 120}, {300, 400, 60}, {100, 50, 24}, {1, 1, 24}, {1920, 1080, 120}, {200, 100, 24}, {125, 10000, 25},
    };
    for (const auto& [width, height, size] : cases)
        EXPECT_DOUBLE_EQ(DummyImageGenerator::labelFontSize(width, height), size) << width << "x" << height;
    EXPECT_EQ(DummyImageGenerator::labelText(1920, 1080), QStringLiteral("1920 \u00D7 1080"));
    EXPECT_EQ(DummyImageGenerator::labelText(10000, 1), QStringLiteral("10000 \u00D7 1"));
}

TEST(DummyImageGeneratorTest, TheLabelIsBlackOnLightBackgroundsAndWhiteOnDarkOnes) {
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
    const QList<std::tuple<DummyImageFormat, QColor, QColor>> cases{
        {DummyImageFormat::Png, QColor(Qt::white), QColor(Qt::black)},
        {DummyImageFormat::Jpeg, QColor(20, 40, 160), QColor(Qt::white)},
    };
    for (const auto& [format, background, text] : cases) {
        const DummyFileResult result = generator.generateImage(
            DummyImageSettings{800, 600, format, background}, numberedTarget(dir.path(), QStringLiteral("img"), fileExtension(format)));
        QImageReader reader(result.path);
        EXPECT_EQ(reader.format(), format == DummyImageFormat::Png ? QByteArray("png") : QByteArray("jpeg"));
        const QImage image = reader.read();
        ASSERT_EQ(image.size(), QSize(800, 600));
        // Corners keep the background; the middle band holds the label, in the label colour.
        const QColor corner = image.pixelColor(5, 5);
        EXPECT_NEAR(corner.red(), background.red(), 3);
        EXPECT_NEAR(corner.blue(), background.blue(), 3);
        EXPECT_GT(pixelsNear(image, text, QRect(0, 230, 800, 140)), 3000);
        EXPECT_EQ(pixelsNear(image, text, QRect(0, 0, 800, 150)), 0);
    }
}

TEST(DummyImageGeneratorTest, ATranslucentBackgroundKeepsItsOpacityInPng) {
    QTemporaryDir dir;
    const DummyFileResult result = DummyImageGenerator().generateImage(
        DummyImageSettings{64, 64, DummyImageFormat::Png, QColor(255, 0, 0, 128)}, fileIn(dir.path(), QStringLiteral("a.png")));
    const QImage image(result.path);
    EXPECT_NEAR(image.pixelColor(0, 0).alpha(), 128, 1);
    EXPECT_EQ(image.pixelColor(0, 0).red(), 255);
}

TEST(DummyImageGeneratorTest, SidesFrom1To10000AreAcceptedAndOthersRefusedBeforeDrawing) {
    QTemporaryDir dir;
    const DummyImageGenerator generator;
    for (const QSize size : {QSize(1, 1), QSize(10000, 10000)}) {
        const DummyFileResult result = generator.generateImage(
            DummyImageSettings{size.width(), size.height(), DummyImageFormat::Png, Qt::gray},
            numberedTarget(dir.path(), QStringLiteral("ok"), QStringLiteral("png")));
        EXPECT_EQ(QImageReader(result.path).size(), size);
    }
    for (const QSize size : {QSize(10001, 10), QSize(0, 10), QSize(10, -1)}) {
        try {
            generator.generateImage(DummyImageSettings{size.width(), size.height(), DummyImageFormat::Png, Qt::gray},
                                    fileIn(dir.path(), QStringLiteral("refused.png")));
            ADD_FAILURE() << size.width() << "x" << size.height();
        } catch (const DummyFileError& error) {
            EXPECT_EQ(error.kind(), DummyFileError::Case::InvalidDimensions);
        }
    }
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{QStringLiteral("ok_1.png"), QStringLiteral("ok_2.png")}));
}

TEST(DummyImageGeneratorTest, AnImageThatCannotBeWrittenIsASaveError) {
    QTemporaryDir dir;
    try {
        DummyImageGenerator().generateImage(DummyImageSettings{}, fileIn(dir.filePath(QStringLiteral("gone")), QStringLiteral("a.png")));
        FAIL() << "wrote into a missing folder";
    } catch (const DummyFileError& error) {
        EXPECT_EQ(error.kind(), DummyFileError::Case::CannotSaveImage);
    }
}

} // namespace
