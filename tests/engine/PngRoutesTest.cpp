// SPDX-License-Identifier: MIT
// Valid PNGs of the kinds that readers trip over, through every route the engine has for a PNG: each route
// gives the same answer for a file (here: each is read and its work done), as other readers of the format do.
#include "engine/Errors.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/Error.h"
#include "platform/images/ImageSource.h"
#include "platform/images/WebPCoder.h"
#include "support/ImageBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Folder in the build tree that the pngquant and vtracer services are built from.
const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");

// Neighbouring pixels differ in every channel; with alpha each pixel's opacity varies too, e.g.
// pixel (1, 0) gets 255 - 29 = 226, and without alpha the image becomes RGB32 so the PNG carries
// no alpha channel.
QImage picture(int width, int height, bool alpha) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba(40 + x * 23 % 200, 200 - y * 37 % 180, (x * y * 11) % 255,
                                 alpha ? 255 - (x * 29 + y * 7) % 200 : 255));
    }
    return alpha ? image : image.convertToFormat(QImage::Format_RGB32);
}

// A 9 x 7 picture with 16 bits per channel, e.g. pixel (8, 0) has red 8 * 7001 = 56008 and alpha
// 65535 - 48056 = 17479, so every sample needs the full 16 bits.
QByteArray sixteenBitRgba() {
    QImage image(9, 7, QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y,
                                QColor::fromRgba64(quint16(x * 7001 + y * 311), quint16(60000 - y * 5003),
                                                   quint16(x * y * 997), quint16(65535 - x * 6007 - y * 13)));
    }
    return test::pngOf(image);
}

// Each of the 100,000 tEXt chunks holds the keyword "Comment", its terminating null and the index
// as text, around an 8 x 8 opaque picture.
QByteArray textFlood() {
    QList<std::pair<QByteArray, QByteArray>> chunks;
    chunks.reserve(100'000);
    for (int i = 0; i < 100'000; ++i)
        chunks.append({"tEXt", QByteArray("Comment\0", 8) + QByteArray::number(i)});
    return test::pngWithChunks(picture(8, 8, false), chunks);
}

// A colour profile longer than any real one (33 MiB): readers pass over it and read the picture.
QByteArray oversizedProfile() {
    // The iCCP body is the name "huge", its terminating null and a zero compression method byte,
    // followed by 33 << 20 = 34,603,008 bytes.
    QByteArray profile("huge\0\0", 6);
    profile.append(QByteArray(33 << 20, '\x5a'));
    return test::pngWithChunks(picture(8, 8, false), {{"iCCP", profile}});
}

// One valid PNG with the pixel size that decoding and every raster output must report for it.
struct Fixture {
    const char *name;
    QByteArray png;
    QSize size;
};

// Built once on first call and kept for the rest of the run, since the chunk flood and the 33 MiB
// profile are costly to make.
const std::vector<Fixture> &fixtures() {
    // Heights of 1 to 3 rows leave some of the seven Adam7 interlace passes empty, which readers
    // must step over.
    static const std::vector<Fixture> all{
        {"interlaced, 1 px high", test::pngByLibpng(picture(7, 1, false), true), {7, 1}},
        {"interlaced, 2 px high", test::pngByLibpng(picture(7, 2, true), true), {7, 2}},
        {"interlaced, 3 px high", test::pngByLibpng(picture(5, 3, false), true), {5, 3}},
        {"interlaced, 1 x 1", test::pngByLibpng(picture(1, 1, true), true), {1, 1}},
        {"16-bit RGBA", sixteenBitRgba(), {9, 7}},
        {"100,000 text chunks", textFlood(), {8, 8}},
        {"oversized colour profile", oversizedProfile(), {8, 8}},
    };
    return all;
}

// Resizes every size whole, or a row at a time, whatever the picture's size.
class ResizeRoute : public ImageResizeService {
public:
    // Hands the shared WebPCoder to the base; only the choice of drawing in one pass is replaced.
    explicit ResizeRoute(bool onePass) : ImageResizeService(WebPCoder::shared()), m_onePass(onePass) {}
    // The size is ignored, so each instance forces one path for every picture.
    bool drawsInOnePass(QSize) const override { return m_onePass; }

private:
    bool m_onePass;
};

// Each test gets its own work and scratch folders, and TMPDIR points at scratch while the fixture
// lives, so temporaries the routes make land there.
class PngRoutesTest : public ::testing::Test {
protected:
    // Each route writes under work/out, which is removed after every fixture.
    QString out(const QString &route) const { return work.filePath(QStringLiteral("out/") + route); }

    // The route's failure as text, or nothing when it did its work.
    static std::optional<std::string> failure(const std::function<void()> &call) {
        // Only kv's Error is turned into text; any other exception escapes and fails the test
        // outright.
        try {
            call();
        } catch (const Error &error) {
            return error.message().toStdString();
        }
        return std::nullopt;
    }

    QTemporaryDir work;
    QTemporaryDir scratch;
    // Declared after scratch, so scratch already exists when its path is taken here.
    const test::ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(scratch.path())};
};

TEST_F(PngRoutesTest, EveryRouteReadsEveryValidPng) {
    // Compression and conversion are built once and reused for every fixture.
    const Resources resources({kBuildResources});
    const ImageCompressionService compression{PngquantService(resources)};
    const ImageConversionService conversion(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                            VtracerService(resources));
    for (const Fixture &fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        // Every fixture is written to the same input name, replacing the previous one.
        const QString input = work.filePath(QStringLiteral("picture.png"));
        test::writeFile(input, fixture.png);

        const std::optional<ImageSource> source = ImageSource::open(input);
        ASSERT_TRUE(source);
        // Direct decoding is checked first, so a route failure can be told apart from a file the
        // reader cannot open.
        const std::optional<QImage> decoded = source->decodeFirstImage();
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), fixture.size);

        CompressionSettings compress;
        compress.outputFolder = out(QStringLiteral("compress"));
        EXPECT_EQ(failure([&] { compression.compress(input, compress); }), std::nullopt) << "compress";

        for (const ImageFormat target : allImageFormats) {
            const QString name = rawValue(target);
            ConversionSettings convert;
            convert.targetFormat = target;
            convert.outputFolder = out(QStringLiteral("convert-") + name);
            std::optional<ProcessingResult> result;
            EXPECT_EQ(failure([&] { result = conversion.convert(input, convert); }), std::nullopt)
                << name.toStdString();
            // A conversion that threw leaves result empty and is skipped; SVG and ICO outputs are
            // not checked for pixel size.
            if (!result || target == ImageFormat::Svg || target == ImageFormat::Ico)
                continue;
            const std::optional<ImageSource> written = ImageSource::open(*result->outputPath);
            ASSERT_TRUE(written) << name.toStdString();
            // Raster outputs must keep the source's pixel size exactly.
            EXPECT_EQ(written->properties().pixelSize, fixture.size) << name.toStdString();
        }

        for (const bool onePass : {false, true}) {
            ResizeSettings resize;
            resize.preset = ResizePreset::Custom;
            resize.outputFormat = ImageFormat::Png;
            resize.resizeMode = ResizeMode::Stretch;
            ImageSize twice;
            twice.name = QStringLiteral("twice");
            // Twice the source on each side with Stretch, e.g. 7 x 1 becomes 14 x 2 exactly.
            twice.width = fixture.size.width() * 2;
            twice.height = fixture.size.height() * 2;
            resize.customSizes = {twice};
            resize.outputFolder = out(onePass ? QStringLiteral("rows") : QStringLiteral("whole"));
            std::optional<ResizeResult> result;
            EXPECT_EQ(failure([&] { result = ResizeRoute(onePass).process(input, resize); }), std::nullopt)
                << (onePass ? "resize a row at a time" : "resize whole");
            // Size is checked only when the resize returned at least one path.
            if (result && result->outputPaths && !result->outputPaths->isEmpty()) {
                EXPECT_EQ(QImage(result->outputPaths->first()).size(), fixture.size * 2);
            }
        }
        // Clearing the outputs gives the next fixture empty folders.
        QDir(out(QString())).removeRecursively();
    }
}

} // namespace
