// SPDX-License-Identifier: MIT
// PNGs that say "sRGB" by a gamma of 1/2.2 and sRGB primaries (as ImageMagick writes them) keep their values
// through every resize preset and every conversion; PNGs that declare another colour space are converted, and
// look as they did on every route.
#include "PhotoFixtures.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/images/ImageSource.h"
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

const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");
const QColor flat(40, 80, 160);

// Draws every size whole, or every size it can in one pass over the rows, whatever the source's size.
class ResizeDrawing : public ImageResizeService {
public:
    explicit ResizeDrawing(bool onePass) : ImageResizeService(WebPCoder::shared()), m_onePass(onePass) {}
    bool drawsInOnePass(QSize) const override { return m_onePass; }

private:
    bool m_onePass;
};

QByteArray flatPng(const QList<std::pair<QByteArray, QByteArray>>& chunks) {
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(flat);
    return pngWithChunks(image, chunks);
}

// The largest difference of any channel of any opaque pixel from the flat colour (an icon's margins are clear).
int largestShift(const QString& path) {
    const QImage image = readUpright(path).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return 256;
    int shift = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            shift = std::max({shift, std::abs(qRed(pixel) - flat.red()), std::abs(qGreen(pixel) - flat.green()),
                              std::abs(qBlue(pixel) - flat.blue())});
        }
    }
    return shift;
}

// Lossy formats may move a flat colour by a level or two; a colour conversion moves this one by five or more.
int allowedShift(ImageFormat format) {
    return format == ImageFormat::Jpeg || format == ImageFormat::WebP || format == ImageFormat::Heic ? 2 : 0;
}

const struct Declaration {
    const char* name;
    QList<std::pair<QByteArray, QByteArray>> chunks;
    bool meansSrgb;
} declarations[] = {
    {"gAMA 1/2.2 with sRGB cHRM", {{"gAMA", gammaChunk(0.45455)}, {"cHRM", chromaticitiesChunk(srgbChromaticities)}}, true},
    {"gAMA 1/2.2 alone", {{"gAMA", gammaChunk(0.45455)}}, true},
    {"sRGB chunk", {{"sRGB", QByteArray(1, '\0')}}, true},
    {"linear gamma", {{"gAMA", gammaChunk(1.0)}, {"cHRM", chromaticitiesChunk(srgbChromaticities)}}, false},
    {"wide primaries", {{"gAMA", gammaChunk(0.45455)},
                        {"cHRM", chromaticitiesChunk({0.3127, 0.329, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046})}},
     false},
};

class DeclaredSrgbTest : public ::testing::Test {
protected:
    QString write(const char* name, const QByteArray& bytes) const {
        writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    QString out() const { return dir.filePath("out"); }
    // The input converted into `target` at quality 95, in an output folder of its own; empty when not written.
    QString converted(const QString& input, ImageFormat target) const {
        const Resources resources({kBuildResources});
        const ImageConversionService service(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                             VtracerService(resources));
        QDir(out()).removeRecursively();
        ConversionSettings settings;
        settings.targetFormat = target;
        settings.quality = 95;
        settings.outputFolder = out();
        return service.convert(input, settings).outputPath.value_or(QString());
    }

    QTemporaryDir dir;
};

TEST_F(DeclaredSrgbTest, ReadingGivesTheDeclaredColourSpace) {
    for (const Declaration& declaration : declarations) {
        SCOPED_TRACE(declaration.name);
        const std::optional<ImageSource> source = ImageSource::fromData(flatPng(declaration.chunks));
        ASSERT_TRUE(source);
        const std::optional<QImage> image = source->decodeFirstImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->colorSpace() == QColorSpace(QColorSpace::SRgb), declaration.meansSrgb);
        EXPECT_TRUE(image->colorSpace().isValid());
        EXPECT_EQ(image->pixelColor(5, 5), flat) << "the stored values, not yet converted";
    }
}

TEST_F(DeclaredSrgbTest, EveryResizePresetKeepsTheValuesOfAnSrgbDeclaration) {
    const QList<std::pair<ResizePreset, ImageFormat>> sets{
        {ResizePreset::IosAppIcon, ImageFormat::Png},      {ResizePreset::MacosAppIcon, ImageFormat::Png},
        {ResizePreset::AndroidAppIcon, ImageFormat::WebP}, {ResizePreset::AndroidDrawable, ImageFormat::Jpeg},
        {ResizePreset::IosImageSet, ImageFormat::Png},     {ResizePreset::WebResponsive, ImageFormat::Tiff},
        {ResizePreset::Custom, ImageFormat::Bmp},
    };
    for (const Declaration& declaration : declarations) {
        const QString input = write("flat.png", flatPng(declaration.chunks));
        for (const bool onePass : {false, true}) {
            for (const auto& [preset, format] : sets) {
                SCOPED_TRACE(testing::Message() << declaration.name << (onePass ? ", one pass, " : ", whole, ")
                                                << rawValue(preset).toStdString() << " " << rawValue(format).toStdString());
                QDir(out()).removeRecursively();
                ResizeSettings settings;
                settings.preset = preset;
                settings.outputFormat = format;
                settings.quality = 95;
                settings.resizeMode = ResizeMode::Fill; // no clear margins, whose edges a lossy coder smears
                settings.outputFolder = out();
                ImageSize size;
                size.name = QStringLiteral("wide");
                size.width = 200;
                settings.customSizes = {size};
                const ResizeResult result = ResizeDrawing(onePass).process(input, settings);
                ASSERT_TRUE(result.outputPaths && !result.outputPaths->isEmpty());
                for (const QString& path : *result.outputPaths) {
                    const int shift = largestShift(path);
                    if (declaration.meansSrgb)
                        EXPECT_LE(shift, allowedShift(format)) << QFileInfo(path).fileName().toStdString();
                    else
                        EXPECT_GT(shift, 4) << QFileInfo(path).fileName().toStdString();
                }
            }
        }
    }
}

TEST_F(DeclaredSrgbTest, ConversionKeepsTheValuesOfAnSrgbDeclaration) {
    const QString input = write("flat.png", flatPng(declarations[0].chunks));
    for (const ImageFormat target : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Tiff,
                                     ImageFormat::Bmp, ImageFormat::Heic, ImageFormat::Ico}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        const QString path = converted(input, target);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_LE(largestShift(path), allowedShift(target));
        // Nothing says the values mean anything but sRGB.
        const std::optional<ImageSource> written = ImageSource::open(path);
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->properties().iccProfile.isEmpty());
    }
}

// What a viewer shows of the picture in the file: its first image as the application reads it, in sRGB.
QImage shownInSrgb(const QString& path) {
    QImage image = readUpright(path);
    if (image.colorSpace().isValid())
        image.convertToColorSpace(QColorSpace::SRgb);
    return image.convertToFormat(QImage::Format_RGB32);
}

// A gamma stated by a PNG's gAMA chunk alone (1.0: the stored 149 means linear light, shown as about 201)
// keeps the picture's look on every route: written again as the chunk, embedded as a profile, or turned into
// sRGB pixels. Dropping it shows the stored values, 50 levels darker.
TEST_F(DeclaredSrgbTest, AGammaStatedByChunksAloneKeepsItsLookOnEveryRoute) {
    const ImageCompressionService compressor{PngquantService(Resources({kBuildResources}))};
    const auto filled = [](QSize size, QImage::Format format, QColor colour) {
        QImage image(size, format);
        image.fill(colour);
        return image;
    };
    const QSize small(96, 64);
    const QSize large(4000, 2000); // converted to JPEG, TIFF and BMP a row at a time when it can be
    const QList<std::pair<QByteArray, QByteArray>> linear{{"gAMA", gammaChunk(1.0)}};
    const QList<std::pair<QByteArray, QByteArray>> linearWide{
        {"gAMA", gammaChunk(1.0)},
        {"cHRM", chromaticitiesChunk({0.3127, 0.329, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046})}};
    const QList<ImageFormat> everyFormat{ImageFormat::Png,  ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Tiff,
                                         ImageFormat::Bmp,  ImageFormat::Heic, ImageFormat::Ico};
    const struct {
        const char* name;
        QImage picture;
        QList<std::pair<QByteArray, QByteArray>> chunks;
        QList<ImageFormat> targets;
    } cases[] = {
        {"gray 149, RGB", filled(small, QImage::Format_RGB32, QColor(149, 149, 149)), linear, everyFormat},
        {"gray 149, gray pixels", filled(small, QImage::Format_Grayscale8, QColor(149, 149, 149)), linear, everyFormat},
        {"a colour, wide primaries", filled(small, QImage::Format_RGB32, QColor(149, 90, 40)), linearWide, everyFormat},
        {"gray 149, large", filled(large, QImage::Format_RGB32, QColor(149, 149, 149)), linear,
         {ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::Bmp}},
        {"gray 149, gray pixels, large", filled(large, QImage::Format_Grayscale8, QColor(149, 149, 149)), linear,
         {ImageFormat::Jpeg, ImageFormat::Tiff}},
    };
    for (const auto& c : cases) {
        const QString input = write("linear.png", pngWithChunks(c.picture, c.chunks));
        const QColor shown = shownInSrgb(input).pixelColor(5, 5);
        if (c.picture.isGrayscale()) {
            ASSERT_NEAR(shown.red(), 201, 1) << c.name << ": the source as the application shows it";
        }
        const auto expectLooksAsShown = [&](const QString& path) {
            const QImage output = shownInSrgb(path);
            ASSERT_FALSE(output.isNull());
            const QColor centre = output.pixelColor(output.width() / 2, output.height() / 2);
            EXPECT_NEAR(centre.red(), shown.red(), 3);
            EXPECT_NEAR(centre.green(), shown.green(), 3);
            EXPECT_NEAR(centre.blue(), shown.blue(), 3);
        };
        for (const ImageFormat target : c.targets) {
            SCOPED_TRACE(testing::Message() << c.name << " to " << rawValue(target).toStdString());
            const QString path = converted(input, target);
            ASSERT_FALSE(path.isEmpty());
            expectLooksAsShown(path);
        }
        if (c.picture.size() == small) {
            SCOPED_TRACE(testing::Message() << c.name << " compressed");
            QDir(out()).removeRecursively();
            CompressionSettings settings;
            settings.quality = 95;
            settings.outputFolder = out();
            const ProcessingResult result = compressor.compress(input, settings);
            ASSERT_TRUE(result.outputPath);
            expectLooksAsShown(*result.outputPath);
        }
    }
}

} // namespace
