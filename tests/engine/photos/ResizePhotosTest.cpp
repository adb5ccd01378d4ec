// SPDX-License-Identifier: MIT
// Resize on camera-like files: upright, unchanged colours at 1:1, large sources whole, honest partial sets,
// and sets of one name kept apart.
#include "PhotoFixtures.h"
#include "engine/Errors.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/PlatformError.h"
#include "platform/images/WebPCoder.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// A plain 8-bit RGB PNG whose only colour statement is a gAMA chunk of 1/2.2, as many tools write it.
QByteArray gammaPng(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, 38 + y, 200));
    }
    return pngWithChunks(image, {{"gAMA", gammaChunk(0.45455)}});
}

class ResizePhotosTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    ResizeSettings settings(ResizePreset preset) const {
        ResizeSettings s;
        s.preset = preset;
        s.outputFormat = ImageFormat::Png;
        s.outputFolder = dir.filePath("out");
        return s;
    }
    static ImageSize size(const QString& name, std::optional<std::int64_t> width, std::optional<std::int64_t> height) {
        ImageSize s;
        s.name = name;
        s.width = width;
        s.height = height;
        return s;
    }

    QTemporaryDir dir;
    const ImageResizeService service{WebPCoder::shared()};
};

TEST_F(ResizePhotosTest, ARotatedWebPIsResizedUpright) {
    const QString input = write("turned.webp", sidewaysWebP());
    const ResizeResult result = service.process(input, settings(ResizePreset::AndroidDrawable));
    ASSERT_TRUE(result.outputPaths && !result.outputPaths->isEmpty());
    for (const QString& path : *result.outputPaths)
        EXPECT_TRUE(isUprightQuadrants(readUpright(path))) << path.toStdString();
}

// A source meant as sRGB (gAMA 1/2.2, no profile) keeps its values when drawn at its own size.
TEST_F(ResizePhotosTest, AGammaTaggedPngAtItsOwnSizeIsUnchanged) {
    const QString input = write("plain.png", gammaPng(64, 16));
    const ResizeResult result = service.process(input, settings(ResizePreset::AndroidDrawable));
    QImage expected;
    ASSERT_TRUE(expected.loadFromData(readFile(input)));
    expected.setColorSpace(QColorSpace());
    for (const QString& path : *result.outputPaths) {
        QImage written(path);
        written.setColorSpace(QColorSpace());
        EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32))
            << path.toStdString();
    }
}

// The 16384-pixel bound is for typed-in sides; a 20000 x 100 source is still made at its own size.
TEST_F(ResizePhotosTest, ALargeSourceGoesThroughEveryPreset) {
    QImage wide(20000, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    const QString input = dir.filePath("wide.png");
    for (const ResizePreset preset : {ResizePreset::IosAppIcon, ResizePreset::MacosAppIcon,
                                      ResizePreset::AndroidAppIcon, ResizePreset::AndroidDrawable,
                                      ResizePreset::IosImageSet, ResizePreset::WebResponsive}) {
        SCOPED_TRACE(int(preset));
        // A size left out would fail the job: every size of the preset was made.
        EXPECT_NO_THROW(service.process(input, settings(preset)));
    }
    const ResizeResult responsive = service.process(input, settings(ResizePreset::WebResponsive));
    bool full = false;
    for (const QString& path : *responsive.outputPaths)
        full = full || QImage(path).size() == QSize(20000, 100);
    EXPECT_TRUE(full) << "the 3x size is the source's own";
}

// Sizes that cannot be made fail the job by name; what was made stays on disk.
TEST_F(ResizePhotosTest, APartialSetFailsNamingTheMissingSizes) {
    const QString input = write("logo.png", gammaPng(40, 20));
    ResizeSettings s = settings(ResizePreset::Custom);
    s.customSizes = {size("small", 20, 10), size("huge", 20000, 20000), size("bad/name", 5, 5)};
    try {
        service.process(input, s);
        FAIL() << "a partial set was reported as made";
    } catch (const ResizeError& error) {
        EXPECT_EQ(error.kind(), ResizeError::Case::SizesNotMade);
        EXPECT_TRUE(error.message().contains("huge")) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains("bad/name")) << error.message().toStdString();
        EXPECT_FALSE(error.message().contains("small")) << error.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out/logo-custom/logo_small.png")));
}

// A set folder the system will not make fails the job with the system's reason: here a name one byte too long
// for a folder, though its files' names fit.
TEST_F(ResizePhotosTest, ASetFolderThatCannotBeMadeSaysWhy) {
    const QString base(249, QLatin1Char('n'));
    const QString input = write(base + ".png", gammaPng(8, 4)); // "<base>-custom" is 256 bytes, "<base>_t.png" 255
    ResizeSettings s = settings(ResizePreset::Custom);
    s.customSizes = {size("t", 4, std::nullopt)};
    try {
        service.process(input, s);
        FAIL() << "a set was made without its folder";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.code(), ENAMETOOLONG) << error.message().toStdString();
    }
}

// photo.tiff and photo.png into one custom set: each source gets its own folder; a re-run of an entry
// updates its own.
TEST_F(ResizePhotosTest, SameNamedSourcesGetSetsOfTheirOwn) {
    const QString png = write("a/photo.png", gammaPng(40, 20));
    const QString webp = write("b/photo.webp", sidewaysWebP());
    ResizeSettings s = settings(ResizePreset::Custom);
    s.customSizes = {size("thumb", 10, std::nullopt)};
    const ResizeResult first = service.process(png, s);
    const ResizeResult second = service.process(webp, s);
    EXPECT_EQ(first.outputPaths->value(0), dir.filePath("out/photo-custom/photo_thumb.png"));
    EXPECT_EQ(second.outputPaths->value(0), dir.filePath("out/photo 2-custom/photo_thumb.png"));
    EXPECT_EQ(QImage(first.outputPaths->value(0)).size(), QSize(10, 5));
    s.previousOutput = second.outputPaths->value(0);
    EXPECT_EQ(service.process(webp, s).outputPaths->value(0), dir.filePath("out/photo 2-custom/photo_thumb.png"));
}

} // namespace
