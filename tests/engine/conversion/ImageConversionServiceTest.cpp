// SPDX-License-Identifier: MIT
#include "engine/conversion/ImageConversionService.h"
#include "ConversionFixtures.h"
#include "engine/Errors.h"
#include "platform/Localization.h"
#include "platform/PlatformError.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/MetadataLibrary.h"
#include "platform/images/PngEncoder.h"
#include "platform/images/WebPCoder.h"
#include "support/ImageBytes.h"
#include "support/RareImages.h"
#include "support/ScopedEnvironment.h"
#include "support/SvgFixtures.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// This is where the build places its bundled tools. pngquant is found here unless a test passes
// its own roots.
const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");

// Real pngquant from the build's resources; a fake vtracer script that records the file it was given.
class ConversionTest : public ::testing::Test {
protected:
    // The fake vtracer takes its input as $2 and its output as $4. It writes the input path to
    // input-path, copies the input to input-copy and writes a bare SVG, so tests can inspect what
    // the tracer was handed.
    void SetUp() override {
        ASSERT_TRUE(work.isValid() && tools.isValid() && scratch.isValid());
        QDir(tools.path()).mkpath(QStringLiteral("Tools"));
        writeScript(tools.filePath(QStringLiteral("Tools/vtracer")),
                    "dir=$(dirname \"$0\")\nprintf '%s' \"$2\" > \"$dir/input-path\"\ncp \"$2\" \"$dir/input-copy\"\n"
                    "echo '<svg xmlns=\"http://www.w3.org/2000/svg\"/>' > \"$4\"\n");
        QDir(work.path()).mkpath(QStringLiteral("in"));
    }

    // Each call builds a fresh service. By default the fake-tool folder is listed before the build
    // resources. Passing roots replaces both, so a test can offer only a failing or empty tool
    // folder.
    ImageConversionService service(const QStringList &roots = {}) const {
        const Resources resources(roots.isEmpty() ? QStringList{tools.path(), kBuildResources} : roots);
        return ImageConversionService(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                      VtracerService(resources));
    }
    // The output folder is named but not created, so the service must make it.
    ConversionSettings settings(ImageFormat target) const {
        ConversionSettings s;
        s.targetFormat = target;
        s.outputFolder = work.filePath(QStringLiteral("out"));
        return s;
    }
    QString input(const QString &name, const QByteArray &bytes) const {
        const QString path = work.filePath(QStringLiteral("in/") + name);
        writeFile(path, bytes);
        return path;
    }
    QString out(const QString &name) const { return work.filePath(QStringLiteral("out/") + name); }
    // This lists anything conversions left in TMPDIR.
    QStringList leftovers() const { return folderEntries(scratch.path()); }

    // These are declared before tmpdir because members initialise in declaration order, and tmpdir
    // reads scratch.path() as it is built.
    QTemporaryDir work, tools, scratch;
    // Every intermediate of a conversion must land in (and leave) this folder.
    const ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(scratch.path())};
};

// This runs action and returns the kind of the first Error thrown, or nullopt if action returned
// normally. Exceptions of other types propagate and fail the test.
template <typename Error> std::optional<typename Error::Case> errorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const Error &error) {
        return error.kind();
    }
    return std::nullopt;
}

// Unreadable bytes give a null image whose size is (-1, -1), which matches no expected size.
QSize pngSize(const QByteArray &bytes) {
    QImage image;
    image.loadFromData(bytes, "PNG");
    return image.size();
}

TEST_F(ConversionTest, RouteTable) {
    const QImage raster = twoColourImage(64, 48);
    const auto webp = WebPCoder::shared().encode(raster, 0.9);
    ASSERT_TRUE(webp);
    struct Source {
        const char *name;
        QByteArray bytes;
        QSize size; // what a raster target holds, and what the tracer is given
    };
    // The SVG is 200 by 100, but raster targets and the tracer expect it at 1024 by 512.
    const Source sources[] = {
        {"photo.png", encodedAs(raster, "PNG"), {64, 48}},
        {"photo.jpg", encodedAs(raster, "JPEG"), {64, 48}},
        {"photo.bmp", encodedAs(raster, "BMP"), {64, 48}},
        {"photo.webp", *webp, {64, 48}},
        {"drawing.svg", wideSvg(), {1024, 512}},
        {"misnamed.webp", encodedAs(raster, "PNG"), {64, 48}}, // the content decides
    };
    struct Target {
        ImageFormat format;
        const char *extension;
        QString type;
    };
    const Target targets[] = {
        {ImageFormat::Png, "png", types::png},    {ImageFormat::Jpeg, "jpeg", types::jpeg},
        {ImageFormat::Heic, "heic", types::heic}, {ImageFormat::WebP, "webp", types::webp},
        {ImageFormat::Tiff, "tiff", types::tiff}, {ImageFormat::Bmp, "bmp", types::bmp},
        {ImageFormat::Svg, "svg", types::svg},    {ImageFormat::Ico, "ico", types::ico},
    };
    for (const Source &source : sources) {
        // Sources of one base name would otherwise meet in the folder and take numbered names.
        QDir(work.filePath(QStringLiteral("out"))).removeRecursively();
        const QString path = input(QString::fromLatin1(source.name), source.bytes);
        const QString base = QFileInfo(path).completeBaseName();
        for (const Target &target : targets) {
            const std::string label = std::string(source.name) + " -> " + target.extension;
            // The output keeps the input's base name with the target's extension, in the output
            // folder.
            const QString expected = out(base + QLatin1Char('.') + QString::fromLatin1(target.extension));
            ProcessingResult result;
            try {
                // An Error is recorded as a failure for this pair only, so the remaining targets
                // still run.
                result = service().convert(path, settings(target.format));
            } catch (const Error &error) {
                ADD_FAILURE() << label << ": " << qPrintable(error.message());
                continue;
            }
            EXPECT_TRUE(result.success) << label;
            EXPECT_EQ(result.outputPath, expected) << label;
            // The reported size must match the file on disk.
            EXPECT_EQ(result.outputSize, QFileInfo(expected).size()) << label;
            // All temporaries under TMPDIR must be gone after each conversion.
            EXPECT_EQ(leftovers(), QStringList()) << label << ": temporaries left";
            EXPECT_TRUE(QFileInfo::exists(path)) << label << ": the input stays";
            const QByteArray written = readFile(expected);

            if (target.format == ImageFormat::Svg) {
                // input-path and input-copy hold what the fake tracer received on the latest SVG
                // conversion.
                const QString traced = QString::fromUtf8(readFile(tools.filePath(QStringLiteral("Tools/input-path"))));
                const QByteArray given = readFile(tools.filePath(QStringLiteral("Tools/input-copy")));
                // Every source reaches the tracer as pixels the engine decoded, never as the user's file.
                EXPECT_NE(traced, path) << label;
                // The tracer gets a PNG the engine wrote, so even misnamed.webp and the SVG arrive
                // as PNG at the source's raster size.
                EXPECT_TRUE(traced.endsWith(QLatin1String(".png"))) << label;
                EXPECT_EQ(pngSize(given), source.size) << label << ": prepared as PNG";
                EXPECT_TRUE(written.startsWith("<svg")) << label;
                continue;
            }
            if (target.format == ImageFormat::Ico) {
                // An ICO needs its 22-byte header with an embedded PNG after it.
                ASSERT_GT(written.size(), 22) << label;
                // Byte 6 is the width field. Every source here is stretched to 256, which is
                // stored as 0.
                EXPECT_EQ(quint8(written.at(6)), 0) << label << ": 256 is written as 0";
                EXPECT_EQ(pngSize(written.mid(22)), QSize(256, 256)) << label;
                continue;
            }
            const auto reread = ImageSource::open(expected);
            ASSERT_TRUE(reread.has_value()) << label;
            EXPECT_EQ(reread->typeIdentifier(), target.type) << label;
            // Raster targets keep the source's pixel size; the SVG source gives 1024 by 512.
            EXPECT_EQ(reread->properties().pixelSize, source.size) << label;
        }
    }
}

// Progressive coding splits the image into several scans, which jpegWithRepeatedScan can then
// repeat.
QByteArray progressiveJpeg(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// What every route refuses, the SVG route refuses too, before the tracer runs: the tracer is only ever given
// pixels the engine decoded.
TEST_F(ConversionTest, DamagedInputIsRefusedBeforeTracing) {
    const QImage raster = twoColourImage(64, 48);
    const QByteArray jpeg = encodedAs(raster, "JPEG");
    const QByteArray bmp = encodedAs(raster, "BMP");
    // The size check below confirms the helper really grew the file past 20000 bytes.
    const QByteArray scans = jpegWithRepeatedScan(progressiveJpeg(raster), 20000);
    ASSERT_GT(scans.size(), 20000);
    struct Case {
        const char *name;
        QByteArray bytes;
        QString reason;
    };
    // cut.jpg is cut halfway between the start-of-scan marker and the end. For example, with the
    // marker at 600 of 2000 bytes it keeps 1300, so the header is whole but the scan data ends
    // early.
    const Case cases[] = {
        {"cut.jpg", jpeg.left((jpeg.indexOf("\xFF\xDA") + jpeg.size()) / 2), ImageSource::dataEndsEarlyReason()},
        {"cut.bmp", bmp.left(bmp.size() / 2), ImageSource::dataEndsEarlyReason()},
        {"scans.jpg", scans, ImageSource::damagedDataReason()},
    };
    for (const Case &c : cases) {
        const QString path = input(QString::fromLatin1(c.name), c.bytes);
        // The tracing route and a plain raster route must refuse the input the same way.
        for (const ImageFormat target : {ImageFormat::Svg, ImageFormat::Png}) {
            try {
                service().convert(path, settings(target));
                ADD_FAILURE() << c.name << " was converted";
            } catch (const ConversionError &error) {
                EXPECT_EQ(error.kind(), ConversionError::Case::CannotReadImage) << c.name;
                // The message is the localised sentence, a space, then the reader's reason.
                EXPECT_EQ(error.message().toStdString(),
                          (L("error_cannot_read_image") + QLatin1Char(' ') + c.reason).toStdString())
                    << c.name;
            }
        }
        // The fake tracer writes input-path on every run, so its absence proves it never ran.
        EXPECT_FALSE(QFile::exists(tools.filePath(QStringLiteral("Tools/input-path")))) << c.name << " was traced";
    }
}

// Readers whose work grows with the square of these segments (Qt's JPEG reader, exiv2's ICC chunks) take
// minutes over them: the tracer is handed the pixels the engine decoded, never the file, and exiv2 only the
// segments the metadata is in.
TEST_F(ConversionTest, AHeaderOfCountlessSegmentsIsTracedFromTheEnginesPixels) {
    const QByteArray plain = encodedAs(twoColourImage(64, 48), "JPEG");
    const QString path = input(QStringLiteral("segments.jpg"), jpegWithManySegments(plain, 400000));
    // This per-thread count of bytes given to exiv2 is read before and after, so only this
    // conversion counts.
    const qint64 before = images::exiv2InputBytesOnThisThread();
    const ProcessingResult result = service().convert(path, settings(ImageFormat::Svg));
    // exiv2 must have read fewer bytes than the plain JPEG alone, let alone the file with 400000
    // extra segments.
    EXPECT_LT(images::exiv2InputBytesOnThisThread() - before, plain.size());
    EXPECT_TRUE(result.success);
    // The tracer got the decoded 64 by 48 pixels as a PNG.
    EXPECT_EQ(pngSize(readFile(tools.filePath(QStringLiteral("Tools/input-copy")))), QSize(64, 48));
}

// The tracer's own reason follows the category; it names no temporary file.
TEST_F(ConversionTest, TracerFailuresSayWhy) {
    struct Case {
        QByteArray script;
        QString message;
    };
    // The message takes the text after "vtracer: " and leaves out the earlier "reading..." line. A
    // failure with no words falls back to the program-status reason, naming the tool and status 3.
    const Case cases[] = {
        {"echo 'reading...' >&2\necho 'vtracer: The SVG could not be written: No space left on device.' >&2\nexit 1\n",
         L("error_vtracer_failed") + QStringLiteral(" The SVG could not be written: No space left on device.")},
        {"exit 3\n", L("error_vtracer_failed") + QLatin1Char(' ') + L("reason_program_status").arg(QStringLiteral("vtracer")).arg(3)},
        {": > \"$4\"\n", L("error_cannot_create_output")}, // an empty file is no drawing
    };
    const QString path = input(QStringLiteral("photo.png"), encodedAs(twoColourImage(64, 48), "PNG"));
    for (const Case &c : cases) {
        // Each case replaces the fake tracer before converting.
        writeScript(tools.filePath(QStringLiteral("Tools/vtracer")), c.script);
        try {
            service().convert(path, settings(ImageFormat::Svg));
            ADD_FAILURE() << c.script.constData() << " passed for a tracing";
        } catch (const ConversionError &error) {
            EXPECT_EQ(error.message().toStdString(), c.message.toStdString());
        }
        // No partial drawing is left under the output name.
        EXPECT_FALSE(QFile::exists(out(QStringLiteral("photo.svg"))));
    }
}

TEST_F(ConversionTest, SvgToPngKeepsAspectAndTransparency) {
    const QString path = input(QStringLiteral("wide.svg"), wideSvg());
    const ProcessingResult result = service().convert(path, settings(ImageFormat::Png));
    QImage image(*result.outputPath);
    // The 2:1 drawing is rendered with its long side at 1024.
    ASSERT_EQ(image.size(), QSize(1024, 512));
    // At this scale the red box spans columns 256 to 767 and rows 128 to 383, so corners (5,5) and
    // (1018,506) must stay clear.
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1018, 506).alpha(), 0);
    const QColor middle = image.pixelColor(512, 256);
    EXPECT_GT(middle.red(), 240);
    EXPECT_LT(middle.green(), 15);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_EQ(leftovers(), QStringList());

    // Tall and size-less drawings.
    const QString tall = input(QStringLiteral("tall.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                                                           "height=\"40\"><rect width=\"10\" height=\"40\"/></svg>");
    // The long side is 1024 again, so 10 by 40 becomes 256 by 1024.
    EXPECT_EQ(QImage(*service().convert(tall, settings(ImageFormat::Png)).outputPath).size(), QSize(256, 1024));

    // Compressed, as an .svgz file holds it, under a name without an extension: read by its content.
    const QString packed = input(QStringLiteral("packed"), test::gzipped(wideSvg()));
    const QImage unpacked(*service().convert(packed, settings(ImageFormat::Png)).outputPath);
    EXPECT_EQ(unpacked.size(), QSize(1024, 512));
    // The decompressed drawing renders the same middle colour as the plain one.
    EXPECT_EQ(unpacked.pixelColor(512, 256), middle);
}

// A drawing librsvg reads but refuses to draw (a use whose transform cannot be inverted) fails on every route that
// draws it, with librsvg's words framed as its own, never bare.
TEST_F(ConversionTest, ADrawingLibrsvgRefusesToDrawSaysSoInLibrsvgsWords) {
    const QString path = input(QStringLiteral("flat.svg"),
                               R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                               R"( width="20" height="20"><defs><rect id="r" width="10" height="10"/></defs>)"
                               R"svg(<use xlink:href="#r" transform="scale(0)"/></svg>)svg");
    const QString message = L("error_cannot_render_svg") + QLatin1Char(' ')
                            + L("reason_drawing_refused_librsvg_says").arg(QStringLiteral("rendering error: InvalidMatrix"));
    // This pins the English wording, so the framing around librsvg's text is checked word for
    // word.
    EXPECT_EQ(message.toStdString(), "The SVG file could not be rendered. It could not be drawn: librsvg, which draws SVG "
                                     "files, says: rendering error: InvalidMatrix.");
    // The SVG target must also fail with CannotRenderSvg, and the fake tracer must never run.
    for (const ImageFormat target : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Svg}) {
        SCOPED_TRACE(int(target));
        try {
            service().convert(path, settings(target));
            ADD_FAILURE() << "converted";
        } catch (const ConversionError &error) {
            EXPECT_EQ(error.kind(), ConversionError::Case::CannotRenderSvg);
            EXPECT_EQ(error.message().toStdString(), message.toStdString());
        }
    }
    EXPECT_FALSE(QFile::exists(tools.filePath(QStringLiteral("Tools/input-path")))); // never traced
    EXPECT_EQ(folderEntries(work.filePath(QStringLiteral("out"))), QStringList()); // nothing written
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ConversionTest, AGifConvertsAsAViewerShowsItsFirstImage) {
    const QRect topLeft(0, 0, 16, 16), topRight(16, 0, 16, 16), bottomLeft(0, 16, 16, 16), bottomRight(16, 16, 16, 16);
    // One 16 by 16 block is placed at (8,8) on a 32 by 32 canvas, and everything outside it must
    // be clear.
    const QString placed =
        input(QStringLiteral("placed.gif"), gifOfBlocks(QSize(32, 32), {{QRect(8, 8, 16, 16), {0}}}));
    // Four quarter blocks, the fourth carrying 10, are followed by one block covering the whole
    // canvas.
    const QString quarters = input(QStringLiteral("quarters.gif"),
                                   gifOfBlocks(QSize(32, 32), {{topLeft, {0}}, {topRight, {1}}, {bottomLeft, {2}},
                                                               {bottomRight, {3}, 10}, {QRect(0, 0, 32, 32), {0}}}));
    const QImage block(*service().convert(placed, settings(ImageFormat::Png)).outputPath);
    ASSERT_EQ(block.size(), QSize(32, 32));
    ASSERT_TRUE(block.hasAlphaChannel());
    // These points lie just outside the block, at x or y of 7 or 24, plus canvas corners.
    for (const QPoint at : {QPoint(0, 0), QPoint(7, 7), QPoint(24, 24), QPoint(31, 0), QPoint(8, 24)})
        EXPECT_EQ(block.pixelColor(at).alpha(), 0) << at.x() << "," << at.y();
    // These points lie inside the block, which spans (8,8) to (23,23).
    for (const QPoint at : {QPoint(8, 8), QPoint(23, 23), QPoint(15, 20)})
        EXPECT_EQ(block.pixelColor(at), QColor(255, 0, 0)) << at.x() << "," << at.y();

    // Blocks up to the first delay make the picture; the block after it belongs to the next frame.
    const QImage whole(*service().convert(quarters, settings(ImageFormat::Png)).outputPath);
    ASSERT_EQ(whole.size(), QSize(32, 32));
    // Each quarter's own colour shows, so the whole-canvas block after the fourth quarter does
    // not.
    EXPECT_EQ(whole.pixelColor(4, 4), QColor(255, 0, 0));
    EXPECT_EQ(whole.pixelColor(20, 4), QColor(0, 255, 0));
    EXPECT_EQ(whole.pixelColor(4, 20), QColor(0, 0, 255));
    EXPECT_EQ(whole.pixelColor(20, 20), QColor(255, 255, 255));
}

TEST_F(ConversionTest, OutputNames) {
    const QByteArray png = encodedAs(twoColourImage(8, 8), "PNG");
    // Only the last suffix is dropped, so a.b.c becomes a.b and a name without a suffix is kept
    // whole, as is ".hidden". The extension is the target's lower-case one, so .JPG becomes .jpeg
    // and .tif becomes .tiff.
    const struct {
        const char *name;
        ImageFormat target;
        const char *output;
    } cases[] = {
        {"x.JPG", ImageFormat::Jpeg, "x.jpeg"},       {"scan", ImageFormat::Png, "scan.png"},
        {"a.b.c", ImageFormat::Png, "a.b.png"},       {"holiday.photo.png", ImageFormat::Jpeg, "holiday.photo.jpeg"},
        {"y.tif", ImageFormat::Tiff, "y.tiff"},       {"z.png", ImageFormat::WebP, "z.webp"},
        {".hidden", ImageFormat::Bmp, ".hidden.bmp"},
    };
    for (const auto &c : cases) {
        const QString path = input(QString::fromLatin1(c.name), png);
        EXPECT_EQ(service().outputPath(path, c.target, settings(c.target)), out(QString::fromLatin1(c.output)))
            << c.name;
        // Replacing the original puts the output beside the input, in in/, instead of the chosen
        // folder.
        ConversionSettings replacing = settings(c.target);
        replacing.replaceOriginal = true;
        EXPECT_EQ(service().outputPath(path, c.target, replacing),
                  work.filePath(QStringLiteral("in/") + QString::fromLatin1(c.output)))
            << c.name;
    }
    // A chosen folder that does not exist yet is made; a path taken by a file cannot be.
    ConversionSettings nested = settings(ImageFormat::Png);
    // Missing folders, even three levels deep, are created.
    nested.outputFolder = work.filePath(QStringLiteral("made/for/you"));
    service().convert(input(QStringLiteral("n.png"), png), nested);
    EXPECT_TRUE(QFileInfo::exists(work.filePath(QStringLiteral("made/for/you/n.png"))));
    // A file sitting at the output folder's path makes creating that folder fail with
    // PlatformError.
    writeFile(work.filePath(QStringLiteral("occupied")), "file");
    ConversionSettings occupied = settings(ImageFormat::Png);
    occupied.outputFolder = work.filePath(QStringLiteral("occupied"));
    EXPECT_THROW(service().convert(input(QStringLiteral("o.png"), png), occupied), PlatformError);
}

TEST_F(ConversionTest, MetadataTravelsUprightWhenAsked) {
    // The image is stored as 40 by 20 with orientation 6, so the upright pixels are 20 by 40.
    QImage stored = twoColourImage(40, 20);
    stored.setColorSpace(QColorSpace::DisplayP3);
    const QString path = input(QStringLiteral("camera.jpg"), jpegWithExif(stored, exifBlock(6)));
    const auto original = ImageSource::open(path);
    ASSERT_TRUE(original.has_value());
    ASSERT_EQ(original->properties().orientation, 6);
    // As preconditions, the source must carry an ICC profile and a Make before anything is
    // converted.
    ASSERT_FALSE(original->properties().iccProfile.isEmpty());
    ASSERT_EQ(original->properties().metadata.tiff.value(QStringLiteral("Make")).toString(), QStringLiteral("TestCam"));

    for (ImageFormat target :
         {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Tiff, ImageFormat::Heic}) {
        for (bool preserve : {true, false}) {
            const std::string label = rawValue(target).toStdString() + (preserve ? " with" : " without");
            ConversionSettings s = settings(target);
            s.preserveMetadata = preserve;
            const ProcessingResult result = service().convert(path, s);
            const auto written = ImageSource::open(*result.outputPath);
            ASSERT_TRUE(written.has_value()) << label;
            const ImageProperties &p = written->properties();
            // Pixels are rotated in both modes, so orientation is 1 whether or not metadata is
            // kept.
            EXPECT_EQ(p.pixelSize, QSize(20, 40)) << label << ": pixels upright";
            EXPECT_EQ(p.orientation, 1) << label;
            EXPECT_EQ(p.metadata.tiff.value(QStringLiteral("Make")).toString(),
                      preserve ? QStringLiteral("TestCam") : QString())
                << label;
            // GPS data survives only when preserving.
            EXPECT_EQ(p.metadata.gps.isEmpty(), !preserve) << label;
            // The profile is kept even without metadata.
            EXPECT_EQ(QColorSpace::fromIccProfile(p.iccProfile), QColorSpace(QColorSpace::DisplayP3))
                << label << ": the colour profile is kept";
        }
    }
    // A rendered SVG has no metadata to carry.
    ConversionSettings s = settings(ImageFormat::Tiff);
    const auto fromSvg = ImageSource::open(*service().convert(input(QStringLiteral("d.svg"), wideSvg()), s).outputPath);
    ASSERT_TRUE(fromSvg.has_value());
    EXPECT_TRUE(fromSvg->properties().metadata.gps.isEmpty());
}

// A BMP's embedded profile goes into every format that holds one; a BMP holds none, so its pixels are turned
// into sRGB and keep their colours.
TEST_F(ConversionTest, ABmpsEmbeddedProfileTravelsWithItsPixels) {
    const QColor stored(200, 100, 50);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(stored);
    const QString path =
        input(QStringLiteral("wide.bmp"), bmpWithProfile(picture, QColorSpace(QColorSpace::DisplayP3).iccProfile()));
    for (const ImageFormat target :
         {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Tiff, ImageFormat::Heic}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        const auto written = ImageSource::open(*service().convert(path, settings(target)).outputPath);
        ASSERT_TRUE(written.has_value());
        // Each format that holds a profile receives P3 unchanged.
        EXPECT_EQ(QColorSpace::fromIccProfile(written->properties().iccProfile), QColorSpace(QColorSpace::DisplayP3));
    }
    picture.setColorSpace(QColorSpace::DisplayP3);
    // This is the colour of the stored pixel once converted from P3 to sRGB.
    const QColor inSrgb = picture.convertedToColorSpace(QColorSpace::SRgb).pixelColor(0, 0);
    // As a precondition, the conversion must move red plus green by more than 10, so writing the
    // raw values would fail the check below.
    ASSERT_GT(std::abs(inSrgb.red() - stored.red()) + std::abs(inSrgb.green() - stored.green()), 10);
    const QImage bmp(*service().convert(path, settings(ImageFormat::Bmp)).outputPath);
    const QColor written = bmp.pixelColor(4, 4);
    // The BMP holds no profile, so it must carry the sRGB colour, with a summed error of at most
    // 3.
    EXPECT_LE(std::abs(written.red() - inSrgb.red()) + std::abs(written.green() - inSrgb.green())
                  + std::abs(written.blue() - inSrgb.blue()),
              3);
}

// A gzip-compressed drawing is told by its content, whatever its name.
TEST_F(ConversionTest, AGzipCompressedDrawingConvertsUnderAnyName) {
    const QByteArray drawing = gzippedDrawingWithSpaces(100);
    for (const char *name : {"drawing", "drawing.bin", "drawing.svgz"}) {
        SCOPED_TRACE(name);
        // All three names share the base name "drawing", so the output folder is cleared to keep
        // drawing.png unnumbered.
        QDir(work.filePath(QStringLiteral("out"))).removeRecursively();
        const ProcessingResult result =
            service().convert(input(QString::fromLatin1(name), drawing), settings(ImageFormat::Png));
        ASSERT_TRUE(result.outputPath);
        const QImage image(*result.outputPath);
        ASSERT_EQ(image.size(), QSize(1024, 1024));
        EXPECT_EQ(image.pixelColor(512, 512), QColor(255, 0, 0));
    }
}

TEST_F(ConversionTest, IcoKeepsIconSizesAndStretchesTheRest) {
    // Sides 16, 64 and 256 are kept, while 24, 100 and 300 by 200 are stretched to 256.
    const struct {
        int w, h, side;
    } cases[] = {{16, 16, 16}, {64, 64, 64}, {256, 256, 256}, {24, 24, 256}, {100, 100, 256}, {300, 200, 256}};
    for (const auto &c : cases) {
        const QString name = QStringLiteral("icon-%1x%2.png").arg(c.w).arg(c.h);
        const QString path = input(name, encodedAs(twoColourImage(c.w, c.h), "PNG"));
        const ProcessingResult result = service().convert(path, settings(ImageFormat::Ico));
        const QByteArray ico = readFile(*result.outputPath);
        ASSERT_GT(ico.size(), 22);
        // This is the size of the embedded PNG, which the header must record.
        const quint32 n = quint32(ico.size() - 22);
        const quint8 sideByte = c.side == 256 ? 0 : quint8(c.side);
        QByteArray header = QByteArray::fromHex("000001000100");
        header += char(sideByte);
        header += char(sideByte);
        header += QByteArray::fromHex("0000"
                                      "0000"
                                      "2000");
        // The PNG's size goes in little-endian order: 1200 bytes gives B0 04 00 00.
        for (int i = 0; i < 4; ++i)
            header += char((n >> (8 * i)) & 0xFF);
        header += QByteArray::fromHex("16000000");
        EXPECT_EQ(ico.left(22).toHex(), header.toHex()) << qPrintable(name);
        QImage icon;
        ASSERT_TRUE(icon.loadFromData(ico.mid(22), "PNG")) << qPrintable(name);
        EXPECT_EQ(icon.size(), QSize(c.side, c.side)) << qPrintable(name);
        // Stretched, not cropped or letterboxed: red reaches the left edge, blue the right.
        EXPECT_GT(icon.pixelColor(1, c.side / 2).red(), 150) << qPrintable(name);
        EXPECT_GT(icon.pixelColor(c.side - 2, c.side / 2).blue(), 150) << qPrintable(name);
        // An opaque corner rules out letterboxing bands.
        EXPECT_EQ(icon.pixelColor(1, 1).alpha(), 255) << qPrintable(name);
    }
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ConversionTest, ReplaceOriginal) {
    const QByteArray png = encodedAs(twoColourImage(32, 32), "PNG");
    // Same format: the input is replaced by its new version under its own name.
    {
        const QString path = input(QStringLiteral("same.png"), png);
        ConversionSettings s = settings(ImageFormat::Png);
        s.replaceOriginal = true;
        // With the same format, the output path is the input path itself.
        EXPECT_EQ(service().convert(path, s).outputPath, path);
        // The file was rewritten, so its bytes differ from the fixture.
        EXPECT_NE(readFile(path), png);
        EXPECT_EQ(QImage(path).size(), QSize(32, 32));
    }
    // Another format: the new file appears beside the input, then the input goes.
    {
        const QString path = input(QStringLiteral("other.bmp"), encodedAs(twoColourImage(32, 32), "BMP"));
        ConversionSettings s = settings(ImageFormat::Tiff);
        s.replaceOriginal = true;
        // With another format, the new file takes the input's base name in in/, and the input is
        // removed.
        EXPECT_EQ(service().convert(path, s).outputPath, work.filePath(QStringLiteral("in/other.tiff")));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // Only the two results remain in in/.
    EXPECT_EQ(folderEntries(work.filePath(QStringLiteral("in"))), (QStringList{"other.tiff", "same.png"}));
    // With replaceOriginal, the output folder is never created.
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("out"))));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ConversionTest, ReplaceOriginalNeverReplacesAnotherFile) {
    const QByteArray png = encodedAs(twoColourImage(32, 32), "PNG");
    const QString path = input(QStringLiteral("x.png"), png);
    // x.jpeg already exists, so converting x.png to JPEG must not overwrite it.
    const QString taken = input(QStringLiteral("x.jpeg"), "somebody else's file");
    for (ImageFormat target : {ImageFormat::Jpeg}) {
        ConversionSettings s = settings(target);
        s.replaceOriginal = true;
        try {
            service().convert(path, s);
            ADD_FAILURE() << "the existing x.jpeg was replaced";
        } catch (const PlatformError &error) {
            // The message names the file in the way.
            EXPECT_EQ(error.message(), L("error_output_exists").arg(QStringLiteral("x.jpeg")));
        }
    }
    EXPECT_EQ(readFile(path), png);
    EXPECT_EQ(readFile(taken), QByteArray("somebody else's file"));

    // Two inputs that would both become a.ico: the first wins, the second fails and stays.
    const QString a = input(QStringLiteral("a.png"), png);
    const QString b = input(QStringLiteral("a.bmp"), encodedAs(twoColourImage(16, 16), "BMP"));
    ConversionSettings s = settings(ImageFormat::Ico);
    s.replaceOriginal = true;
    service().convert(a, s);
    // in/a.ico is now taken, so the second conversion throws.
    EXPECT_THROW(service().convert(b, s), PlatformError);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    // Byte 6 is the icon side: 32 from the 32 by 32 a.png, not 16 from a.bmp.
    EXPECT_EQ(quint8(readFile(work.filePath(QStringLiteral("in/a.ico"))).at(6)), 32) << "still the icon of a.png";
    EXPECT_EQ(folderEntries(work.filePath(QStringLiteral("in"))), (QStringList{"a.bmp", "a.ico", "x.jpeg", "x.png"}));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ConversionTest, FailuresLeaveInputsAndNoTemporaries) {
    const QByteArray png = encodedAs(twoColourImage(32, 32), "PNG");
    // pngquant that fails outright.
    QTemporaryDir failing(work.filePath(QStringLiteral("failing-XXXXXX")));
    QDir(failing.path()).mkpath(QStringLiteral("Tools"));
    // This pngquant exits 3. The ICO route goes through it too and must fail the same way.
    writeScript(failing.filePath(QStringLiteral("Tools/pngquant")), "exit 3\n");
    for (ImageFormat target : {ImageFormat::Png, ImageFormat::Ico}) {
        for (bool replace : {false, true}) {
            // The input is rewritten each round, so each case starts from the same file.
            const QString path = input(QStringLiteral("q.png"), png);
            ConversionSettings s = settings(target);
            s.replaceOriginal = replace;
            // Only the failing folder is given, so the build's pngquant cannot be found instead.
            EXPECT_EQ(errorOf<CompressionError>([&] { service({failing.path()}).convert(path, s); }),
                      CompressionError::Case::PngquantFailed);
            EXPECT_EQ(readFile(path), png);
            // Neither the replacing nor the normal run left anything beside the input.
            EXPECT_EQ(folderEntries(work.filePath(QStringLiteral("in"))), QStringList{"q.png"});
            EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("q.png"))));
            EXPECT_EQ(leftovers(), QStringList());
        }
    }
    // Unreadable inputs fail before any output folder is made.
    const struct {
        const char *name;
        QByteArray bytes;
        ConversionError::Case expected;
    } unreadable[] = {
        {"empty.png", {}, ConversionError::Case::CannotReadImage},
        {"text.jpg", "plain text, no picture", ConversionError::Case::CannotReadImage},
        {"cut.png", png.left(40), ConversionError::Case::CannotReadImage},
        {"broken.svg", "<svg", ConversionError::Case::CannotReadImage},
    };
    for (const auto &c : unreadable) {
        const QString path = input(QString::fromLatin1(c.name), c.bytes);
        for (ImageFormat target : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::WebP}) {
            ConversionSettings s = settings(target);
            // This folder must stay unmade, because reading fails first.
            s.outputFolder = work.filePath(QStringLiteral("never-made"));
            EXPECT_EQ(errorOf<ConversionError>([&] { service().convert(path, s); }), c.expected) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("never-made")))) << c.name;
    }
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ConversionTest, SvgTargetTranslatesTracerErrors) {
    const QString path = input(QStringLiteral("p.png"), encodedAs(twoColourImage(16, 16), "PNG"));
    // An empty tool folder means no vtracer is found.
    QTemporaryDir empty(work.filePath(QStringLiteral("empty-XXXXXX")));
    try {
        service({empty.path()}).convert(path, settings(ImageFormat::Svg));
        ADD_FAILURE() << "converted without a tracer";
    } catch (const ConversionError &error) {
        EXPECT_EQ(error.kind(), ConversionError::Case::VtracerNotFound);
        EXPECT_EQ(error.message(), L("error_vtracer_not_found"));
    }
    const struct {
        QByteArray body;
        ConversionError::Case expected;
    } cases[] = {{"exit 1\n", ConversionError::Case::VtracerFailed},
                 {"exit 0\n", ConversionError::Case::CannotCreateOutput}};
    for (const auto &c : cases) {
        writeScript(tools.filePath(QStringLiteral("Tools/vtracer")), c.body);
        for (bool replace : {false, true}) {
            ConversionSettings s = settings(ImageFormat::Svg);
            s.replaceOriginal = replace;
            // The tool's standard output is captured and discarded around the call.
            testing::internal::CaptureStdout();
            EXPECT_EQ(errorOf<ConversionError>([&] { service().convert(path, s); }), c.expected);
            testing::internal::GetCapturedStdout();
            // The input stays and no output appears, whether replacing or not.
            EXPECT_TRUE(QFileInfo::exists(path));
            EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("p.svg"))));
        }
    }
    EXPECT_EQ(leftovers(), QStringList());
}

TEST(ConversionQuality, JpegQualityIsRoundedHalfAwayFromZeroAndClamped) {
    const struct {
        double quality;
        int expected;
    } cases[] = {{72.5, 73}, {72.4, 72}, {0, 0}, {100, 100}, {150, 100}, {-5, 0}, {99.5, 100}};
    for (const auto &c : cases)
        EXPECT_EQ(ImageConversionService::jpegQuality(c.quality), c.expected) << c.quality;
}

} // namespace

namespace {

// A picture the quantiser cannot bring within the quality range is written lossless, and then coded small,
// however fast the file handed to the quantiser was coded: pixel for pixel the source, no larger than the PNG
// writer's own coding of it.
TEST_F(ConversionTest, ALosslessFallbackIsCodedSmall) {
    // The fake pngquant in the fake-tool folder exits 99 without writing anything.
    writeScript(tools.filePath(QStringLiteral("Tools/pngquant")), "exit 99\n");
    // This is a smooth gradient: x*255/299 runs from 0 at column 0 to 255 at column 299, and
    // likewise y over 199 rows.
    QImage gradient(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y) {
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 255 / 299, y * 255 / 199, (x + y) % 256));
    }
    for (const ImageFormat target : {ImageFormat::Png, ImageFormat::Ico}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        const ProcessingResult result = service().convert(input(QStringLiteral("gradient.png"), pngOf(gradient)),
                                                          settings(target));
        ASSERT_TRUE(result.outputPath);
        const QByteArray written = readFile(*result.outputPath);
        // An ICO holds its PNG after a 22-byte header.
        const QByteArray png = target == ImageFormat::Ico ? written.mid(22) : written;
        // encodePng8 recodes the decoded pixels, and the written PNG may exceed that coding by at
        // most 64 bytes.
        const std::optional<QByteArray> small = images::encodePng8(QImage::fromData(png, "PNG"));
        ASSERT_TRUE(small);
        EXPECT_LE(png.size(), small->size() + 64) << "the fast coding was kept";
        // A PNG must keep every pixel of the source, while an ICO holds it stretched to 256 by
        // 256.
        if (target == ImageFormat::Png)
            EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), gradient);
        else
            EXPECT_EQ(pngSize(png), QSize(256, 256));
    }
}

} // namespace

// A drawing under a raster name converts to a JPEG of its own size, drawn under the memory its conversion holds
// (the JPEG route no longer opens it a second time).
TEST_F(ConversionTest, ADrawingUnderARasterNameBecomesAJpegOfItsOwnSize) {
    // SVG content is written under a .png name.
    const QString path = input(QStringLiteral("drawing.png"),
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"20\">"
                               "<rect width=\"60\" height=\"20\" fill=\"#0000ff\"/></svg>");
    const ProcessingResult result = service().convert(path, settings(ImageFormat::Jpeg));
    ASSERT_TRUE(result.outputPath);
    // The output name follows the file name, with .jpeg.
    EXPECT_EQ(*result.outputPath, out(QStringLiteral("drawing.jpeg")));
    const QImage image(*result.outputPath);
    // The output keeps the drawing's own 60 by 20 size.
    ASSERT_EQ(image.size(), QSize(60, 20));
    // The check covers two corners and the middle. JPEG is lossy, so the colour only has to be
    // near blue.
    for (const QPoint at : {QPoint(0, 0), QPoint(30, 10), QPoint(59, 19)}) {
        const QColor colour = image.pixelColor(at);
        EXPECT_LT(colour.red(), 20) << at.x();
        EXPECT_GT(colour.blue(), 235) << at.x();
    }
    EXPECT_EQ(leftovers(), QStringList());
}
