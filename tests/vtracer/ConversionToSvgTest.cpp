// SPDX-License-Identifier: MIT
// The converter's SVG route with the real vtracer program of this build.
#include "TraceFixtures.h"
#include "engine/conversion/ImageConversionService.h"
#include "platform/images/WebPCoder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::meanDifference;
using kv::test::renderSvg;

namespace {

// The Resources point at the folder that holds VTRACER_PROGRAM; only the Vtracer and Pngquant
// services are given those resources.
ImageConversionService realService() {
    // The build puts vtracer (and pngquant) into this folder.
    const Resources resources({QFileInfo(QStringLiteral(VTRACER_PROGRAM)).absolutePath()});
    return ImageConversionService(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                  VtracerService(resources));
}

TEST(ConversionToSvg, EverySourceKindIsTracedIntoAValidDrawing) {
    QTemporaryDir dir;
    const QImage logo = kv::test::flatLogo();
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.png")), "PNG"));
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.jpg")), "JPEG", 95));
    const auto webp = WebPCoder::shared().encode(logo, 0.95);
    ASSERT_TRUE(webp);
    kv::test::writeFile(dir.filePath(QStringLiteral("logo.webp")), *webp);
    kv::test::writeFile(dir.filePath(QStringLiteral("badge.svg")),
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"160\">"
                        "<rect width=\"240\" height=\"160\" fill=\"#ffffff\"/>"
                        "<circle cx=\"70\" cy=\"80\" r=\"50\" fill=\"#1e88e5\"/>"
                        "<rect x=\"140\" y=\"40\" width=\"80\" height=\"80\" fill=\"#e53935\"/></svg>");
    // Four sources at two qualities make eight conversions.
    for (const char *name : {"logo.png", "logo.jpg", "logo.webp", "badge.svg"}) {
        for (double quality : {90.0, 20.0}) {
            ConversionSettings settings;
            settings.targetFormat = ImageFormat::Svg;
            settings.quality = quality;
            // Each quality writes to its own folder (out-90, out-20), so the second pass does not
            // meet the first pass's outputs.
            settings.outputFolder = dir.filePath(QStringLiteral("out-%1").arg(quality));
            const ProcessingResult result = realService().convert(dir.filePath(QString::fromLatin1(name)), settings);
            // readFile throws when the output file is missing.
            const QByteArray svg = kv::test::readFile(*result.outputPath);
            // The reported size must equal the bytes actually on disk.
            EXPECT_EQ(result.outputSize, svg.size()) << name;
            // Drawn at the logo's size: the same picture (an SVG source comes back at 1024 x 683 scale).
            const QImage drawn = renderSvg(svg, logo.size());
            ASSERT_FALSE(drawn.isNull()) << name << " gave no valid SVG";
            // The logo is compared in ARGB32, and the mean difference must stay under 12.
            EXPECT_LT(meanDifference(drawn, logo.convertToFormat(QImage::Format_ARGB32)), 12.0)
                << name << " at " << quality;
        }
    }
}

TEST(ConversionToSvg, ReplacingAnSvgPutsTheTracingInItsPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.svg"));
    const QByteArray original = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                                "<circle cx=\"32\" cy=\"32\" r=\"30\" fill=\"#2f855a\"/></svg>";
    kv::test::writeFile(path, original);
    ConversionSettings settings;
    settings.targetFormat = ImageFormat::Svg;
    // replaceOriginal makes the output path the source's own path.
    settings.replaceOriginal = true;
    const ProcessingResult result = realService().convert(path, settings);
    EXPECT_EQ(result.outputPath, path);
    const QByteArray traced = kv::test::readFile(path);
    EXPECT_NE(traced, original);
    EXPECT_TRUE(traced.contains("<path"));
    // A 64 × 64 source comes back traced at 1024 × 1024.
    EXPECT_TRUE(traced.contains("width=\"1024\" height=\"1024\""));
    // No temporary or side file is left beside the replaced one.
    EXPECT_EQ(kv::test::folderEntries(dir.path()), QStringList{"icon.svg"});
}

} // namespace
