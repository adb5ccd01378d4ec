// SPDX-License-Identifier: MIT
// Drawings resized into sets: the whole drawing over the placement rectangle of the mode, with no part-transparent
// edge where the canvas has the drawing's proportions up to rounding; and a drawing librsvg refuses ends the set's
// remaining sizes at once.
#include "engine/Errors.h"
#include "engine/resize/ImageResizeService.h"
#include "engine/resize/ResizeGeometry.h"
#include "platform/images/WebPCoder.h"
#include "support/SvgFixtures.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

constexpr auto none = std::nullopt;

ImageSize sized(const QString& name, std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
    ImageSize size;
    size.name = name;
    size.width = width;
    size.height = height;
    return size;
}

// An opaque drawing of three upright bands, red, green and blue, over its whole box.
QByteArray bands(const char* box, double width, double height) {
    const QByteArray third = QByteArray::number(width / 3);
    return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + box + ">"
           + R"(<rect width=")" + QByteArray::number(width) + R"(" height=")" + QByteArray::number(height)
           + R"(" fill="#f00"/><rect x=")" + third + R"(" width=")" + third + R"(" height=")"
           + QByteArray::number(height) + R"(" fill="#0f0"/><rect x=")" + QByteArray::number(2 * width / 3)
           + R"(" width=")" + third + R"(" height=")" + QByteArray::number(height) + R"(" fill="#00f"/></svg>)";
}

QByteArray sizedBands(int width, int height) {
    return bands(QStringLiteral(R"(width="%1" height="%2")").arg(width).arg(height).toUtf8().constData(), width, height);
}

class SvgDrawingTest : public ::testing::Test {
protected:
    QString drawingFile(const QByteArray& svg) {
        const QString path = source.filePath(QStringLiteral("drawing.svg"));
        test::writeFile(path, svg);
        return path;
    }
    ResizeSettings settings(ResizePreset preset, ResizeMode mode = ResizeMode::Fit) const {
        ResizeSettings s;
        s.preset = preset;
        s.outputFormat = ImageFormat::Png;
        s.outputFolder = out.path();
        s.resizeMode = mode;
        return s;
    }
    // Every image the set wrote, by its path below the output folder.
    QMap<QString, QImage> written() const {
        QMap<QString, QImage> images;
        QDirIterator it(out.path(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QImageReader reader(path);
            images.insert(QDir(out.path()).relativeFilePath(path), reader.read());
        }
        return images;
    }
    QImage only(const QString& relative) const { return written().value(relative); }
    void emptyOutput() { ASSERT_TRUE(QDir(out.path()).removeRecursively() && QDir().mkpath(out.path())); }

    const ImageResizeService service{WebPCoder::shared()};
    QTemporaryDir source;
    QTemporaryDir out;
};

} // namespace

// Sizes worked out from the drawing's proportions are cut to whole pixels (an image set's @2x of 300 x 100 is
// 200 x 66): the drawing still covers them whole, in every preset that derives sizes from the source.
TEST_F(SvgDrawingTest, OpaqueDrawingsCoverEveryPixelOfDerivedSizes) {
    const struct {
        const char* name;
        QByteArray svg;
    } drawings[] = {
        {"3:1", sizedBands(300, 100)},
        {"1:3", sizedBands(100, 300)},
        {"1:1", sizedBands(120, 120)},
        {"odd sides", sizedBands(301, 97)},
        {"odd sides upright", sizedBands(97, 301)},
        {"view box only", bands(R"(viewBox="0 0 300 100")", 300, 100)},
    };
    ResizeSettings custom = settings(ResizePreset::Custom);
    custom.customSizes = {sized(QStringLiteral("w500"), 500, none), sized(QStringLiteral("h77"), none, 77)};
    const struct {
        const char* name;
        ResizeSettings settings;
        int files;
    } presets[] = {
        {"image set", settings(ResizePreset::IosImageSet), 3},
        {"responsive", settings(ResizePreset::WebResponsive), 3},
        {"custom width or height only", custom, 2},
    };
    for (const auto& d : drawings) {
        for (const auto& p : presets) {
            SCOPED_TRACE(std::string(d.name) + ", " + p.name);
            emptyOutput();
            service.process(drawingFile(d.svg), p.settings);
            const QMap<QString, QImage> images = written();
            ASSERT_EQ(images.size(), p.files);
            for (auto it = images.begin(); it != images.end(); ++it) {
                ASSERT_FALSE(it.value().isNull()) << it.key().toStdString();
                EXPECT_EQ(test::seeThroughPixels(it.value()), 0) << it.key().toStdString();
            }
        }
    }
}

// The image set of the 300 x 100 drawing has its @2x at 200 x 66 and its @1x at 100 x 33, and both are drawn
// whole: red on the left edge, blue on the right.
TEST_F(SvgDrawingTest, AnImageSetOfAWideDrawingKeepsItsEdges) {
    service.process(drawingFile(sizedBands(300, 100)), settings(ResizePreset::IosImageSet));
    const struct {
        const char* file;
        QSize size;
    } cases[] = {{"drawing.imageset/drawing@1x.png", {100, 33}},
                 {"drawing.imageset/drawing@2x.png", {200, 66}},
                 {"drawing.imageset/drawing@3x.png", {300, 100}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QImage image = only(QString::fromLatin1(c.file));
        ASSERT_EQ(image.size(), c.size);
        for (const int y : {0, c.size.height() / 2, c.size.height() - 1}) {
            EXPECT_EQ(image.pixelColor(0, y), QColor(255, 0, 0));
            EXPECT_EQ(image.pixelColor(c.size.width() / 2, y), QColor(0, 255, 0));
            EXPECT_EQ(image.pixelColor(c.size.width() - 1, y), QColor(0, 0, 255));
        }
    }
}

// Each mode places the whole drawing its own way on a canvas of a really different shape.
TEST_F(SvgDrawingTest, ModesPlaceTheDrawingOnACanvasOfAnotherShape) {
    ResizeSettings s = settings(ResizePreset::Custom);
    s.customSizes = {sized(QStringLiteral("square"), 90, 90)};
    const QString path = drawingFile(sizedBands(300, 100));

    // Fit: the whole drawing across the middle, transparent bands above and below.
    s.resizeMode = ResizeMode::Fit;
    service.process(path, s);
    QImage image = only(QStringLiteral("drawing-custom/drawing_square.png"));
    ASSERT_EQ(image.size(), QSize(90, 90));
    EXPECT_EQ(image.pixelColor(45, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(45, 89).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 45), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(45, 45), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(88, 45), QColor(0, 0, 255));

    // Fill: the canvas covered by the middle of the drawing, its sides cropped.
    emptyOutput();
    s.resizeMode = ResizeMode::Fill;
    service.process(path, s);
    image = only(QStringLiteral("drawing-custom/drawing_square.png"));
    ASSERT_EQ(image.size(), QSize(90, 90));
    EXPECT_EQ(test::seeThroughPixels(image), 0);
    for (const QPoint at : {QPoint(0, 0), QPoint(45, 45), QPoint(89, 89)})
        EXPECT_EQ(image.pixelColor(at), QColor(0, 255, 0));

    // Stretch: the whole drawing over the whole canvas, out of proportion.
    emptyOutput();
    s.resizeMode = ResizeMode::Stretch;
    service.process(path, s);
    image = only(QStringLiteral("drawing-custom/drawing_square.png"));
    ASSERT_EQ(image.size(), QSize(90, 90));
    EXPECT_EQ(test::seeThroughPixels(image), 0);
    for (const int y : {0, 89}) {
        EXPECT_EQ(image.pixelColor(0, y), QColor(255, 0, 0));
        EXPECT_EQ(image.pixelColor(45, y), QColor(0, 255, 0));
        EXPECT_EQ(image.pixelColor(89, y), QColor(0, 0, 255));
    }
}

// The first size librsvg refuses the drawing at fails every size of the set: librsvg is asked once, not nine
// times (it says so once, with its reason, in the log), and nothing is written.
TEST_F(SvgDrawingTest, ADrawingLibrsvgRefusesEndsTheSetAtOnce) {
    ResizeSettings s = settings(ResizePreset::Custom);
    for (const int side : {16, 24, 32, 48, 64, 96, 128, 256, 512})
        s.customSizes.append(sized(QStringLiteral("s%1").arg(side), side, side));

    testing::internal::CaptureStdout();
    std::optional<ResizeError> failed;
    try {
        service.process(drawingFile(test::drawingLibrsvgRefuses()), s);
    } catch (const ResizeError& error) {
        failed = error;
    }
    const QString told = QString::fromStdString(testing::internal::GetCapturedStdout());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind(), ResizeError::Case::CannotRenderSvg);
    EXPECT_EQ(told.count(QLatin1String("librsvg refused to draw")), 1) << told.toStdString();
    EXPECT_TRUE(written().isEmpty());
}

// What a drawing holds while one size is drawn: librsvg's bitmap of the placement rectangle (within the bound of
// one render, however far a fill overhangs) and the canvas with what encoding it takes.
TEST(SvgDrawingBytes, FollowThePlacementWithinTheRenderBound) {
    const qint64 canvas = DecodeBudget::bytesFor(QSize(1024, 1024));
    // Fitted from row 341.33 to row 682.67: rows 341 to 682 drawn.
    EXPECT_EQ(ImageResizeService::drawingBytes({300, 100}, {1024, 1024}, ResizeMode::Fit), 1024 * 342 * 4 + canvas);
    EXPECT_EQ(ImageResizeService::drawingBytes({300, 100}, {1024, 1024}, ResizeMode::Stretch), 1024 * 1024 * 4 + canvas);
    EXPECT_EQ(ImageResizeService::drawingBytes({300, 100}, {1024, 1024}, ResizeMode::Fill), 3072 * 1024 * 4 + canvas);
    EXPECT_EQ(ImageResizeService::drawingBytes({}, {1024, 1024}, ResizeMode::Fill), 1024 * 1024 * 4 + canvas);
    const QSize largest{int(maxOutputSide), int(maxOutputSide)};
    EXPECT_LE(ImageResizeService::drawingBytes({1000, 1}, largest, ResizeMode::Fill),
              maxOutputSide * maxOutputSide * 4 + DecodeBudget::bytesFor(largest));
}
