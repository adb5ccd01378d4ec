// SPDX-License-Identifier: MIT
#include "../jpeg/JpegFixtures.h"
#include "engine/Errors.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/PngChunks.h"
#include "platform/ChildProcess.h"
#include "platform/Localization.h"
#include "platform/PlatformError.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"
#include "support/FakeTools.h"
#include "support/FullFolder.h"
#include "support/ImageBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QColorSpace>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using kv::CompressionError;
using kv::CompressionSettings;
using kv::ImageCompressionService;
using namespace kv::test;
namespace types = kv::types;

namespace {

// Builds a gradient with many distinct colours: each channel wraps modulo 256, so at x = 63, y =
// 47 the pixel is (252, 235, 74). Its default 64 x 48 size matches jpegBytes(), so routes can be
// compared on the same pixel size.
QImage picture(int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 4) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

// Few colours, as a screenshot has: pngquant reaches any quality range on it.
QImage flatPicture() {
    // Three flat regions, split at x = 100 and y = 75: light grey top left, blue bottom left, red
    // over the whole right half. Only three colours in all.
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 100 ? (y < 75 ? qRgb(250, 250, 250) : qRgb(30, 90, 200)) : qRgb(220, 60, 40));
    return image;
}

// The default argument is evaluated on each call, so every call encodes a freshly built picture().
QByteArray pngBytes(const QImage& image = picture()) {
    return pngOf(image);
}

// Returns an empty array when the platform cannot encode `type`. The route test checks for that,
// so a missing encoder shows as its own failure rather than as an unreadable input. `quality` goes
// to the encoder as lossyQuality.
QByteArray encoded(const QString& type, double quality = 0.9) {
    kv::EncodeOptions options;
    options.lossyQuality = quality;
    return kv::encodeImage(picture(), type, options).value_or(QByteArray());
}

// Grainy, as a scan is: LZW gains little on it, so JPEG inside the TIFF comes out smaller than the original.
QByteArray largeTiff() {
    // Channels taken modulo 251 and 253 and an XOR term give grain with little repetition. The
    // file is encoded with default options, and is empty if the TIFF encoder fails.
    QImage image(256, 192, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 31 + y * 17) % 251, (x * x + y) % 253, (x ^ y) * 7 % 256));
    return kv::encodeImage(image, types::tiff, {}).value_or(QByteArray());
}

// The file is encoded by the shared coder at 0.9 from the default picture(), and is empty if
// encoding fails.
QByteArray webpBytes() { return kv::WebPCoder::shared().encode(picture(), 0.9).value_or(QByteArray()); }

// Only the size is set; every other fixture field keeps its default.
QByteArray jpegBytes() {
    JpegFixture fixture;
    fixture.width = 64;
    fixture.height = 48;
    return makeJpeg(fixture);
}

// A CMYK JPEG, which the failure test expects the service to refuse without touching the input.
QByteArray cmykJpegBytes() {
    JpegFixture fixture;
    fixture.colour = JpegColour::Cmyk;
    return makeJpeg(fixture);
}

// The compression tag (259) of a TIFF's first directory; 0 when it cannot be found.
int tiffCompression(const QByteArray& tiff) {
    // A TIFF header needs 8 bytes: two for byte order, two for the magic number and four for the
    // first directory's offset.
    if (tiff.size() < 8)
        return 0;
    // Files starting with "II" are read little-endian; anything else is read big-endian.
    const bool little = tiff.startsWith("II");
    // Reads past the end give -1. A directory offset beyond the file thus yields a count of -1,
    // the loop does not run, and the result is 0.
    auto u16 = [&](qsizetype at) -> int {
        if (at + 2 > tiff.size())
            return -1;
        const auto a = uchar(tiff[at]), b = uchar(tiff[at + 1]);
        return little ? (b << 8 | a) : (a << 8 | b);
    };
    auto u32 = [&](qsizetype at) -> qint64 {
        // Builds a 32-bit value from two 16-bit halves. In little-endian order the high half is
        // the one at `at + 2`.
        return little ? (qint64(u16(at + 2)) << 16 | u16(at)) : (qint64(u16(at)) << 16 | u16(at + 2));
    };
    // The offset of the first directory sits at byte 4 of the header.
    const qint64 ifd = u32(4);
    const int count = u16(ifd);
    for (int i = 0; i < count; ++i) {
        // Each entry is 12 bytes after the directory's 2-byte count: tag (2), type (2), count (4),
        // value (4). A single SHORT value sits in the first two bytes of the value field, at entry
        // + 8. Per the TIFF standard 5 is LZW and 7 is JPEG.
        const qsizetype entry = ifd + 2 + 12 * i;
        if (u16(entry) == 259)
            return u16(entry + 8);
    }
    return 0;
}

// A write(2) that finds the disk full.
kv::SafeWrite fullDisk() {
    // Every write fails with ENOSPC whatever it is given, so any route writing through this
    // SafeWrite meets a full disk at its first write.
    return kv::SafeWrite([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
}

// Records which route the service chose instead of running it.
class RouteRecorder : public ImageCompressionService {
public:
    using ImageCompressionService::ImageCompressionService;
    // Mutable because the overrides are const. Each call overwrites both fields, and nothing
    // resets them, so a test that expects them empty needs a recorder that no route has reached.
    mutable QString route;
    mutable QString output;

    // Returns an empty result without writing anything, so only the dispatch before the route is
    // exercised.
    kv::ProcessingResult compressWebP(const QString&, const kv::ImageSource&, const QString& out,
                                      const CompressionSettings&) const override {
        return record("webp", out);
    }
    // Unlike the other routes, this one is given no image source: it is handed the path alone.
    kv::ProcessingResult compressJPEG(const QString&, const QString& out, const CompressionSettings&) const override {
        return record("jpeg", out);
    }
    kv::ProcessingResult compressPNG(const QString&, const kv::ImageSource&, const QString& out,
                                     const CompressionSettings&) const override {
        return record("png", out);
    }
    kv::ProcessingResult compressWithImageIO(const QString&, const kv::ImageSource&, const QString& type, const QString& out,
                                             const CompressionSettings&) const override {
        // The type identifier is appended, e.g. "imageio:public.tiff" for a TIFF.
        return record("imageio:" + type, out);
    }

private:
    kv::ProcessingResult record(const QString& name, const QString& out) const {
        route = name;
        output = out;
        return {};
    }
};

// Each test gets its own temporary folder with an "in" subfolder. The output folder is not created
// here, so tests can see whether the service made it.
class ImageCompressionServiceTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test before its body runs if the folder or the fake tools could
    // not be prepared.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("in"));
        ASSERT_TRUE(tools.isValid());
    }
    QString inPath(const QString& name) const { return dir.filePath("in/" + name); }
    // Two levels deep, so writing there needs the service to create both missing folders.
    QString outFolder() const { return dir.filePath("out/nested"); }
    // Writes `bytes` under "in" and returns the full path for passing to the service.
    QString write(const QString& name, const QByteArray& bytes) const {
        writeFile(inPath(name), bytes);
        return inPath(name);
    }
    kv::Resources fakeResources() const { return tools.resources(); }
    // The pngquant the build ships, or a fake script.
    static kv::Resources realResources() { return kv::Resources({QStringLiteral(KV_BUILD_DIR "/Resources")}); }
    // The body is a shell script that gets pngquant's arguments as $1 upward. In these tests $3 is
    // the output file and $7 the input (the seventh argument, as the quality test checks).
    void installFakePngquant(const QByteArray& body) const { tools.install("Tools/pngquant", body); }
    CompressionSettings toFolder(double quality = 80) const {
        CompressionSettings settings;
        settings.quality = quality;
        settings.outputFolder = outFolder();
        return settings;
    }
    // No output folder is set: the result is meant to land on the input's own path.
    static CompressionSettings replacing(double quality = 80) {
        CompressionSettings settings;
        settings.quality = quality;
        settings.replaceOriginal = true;
        return settings;
    }
    // Gives the kind of the CompressionError thrown, or nullopt if `run` returns normally. Other
    // exception types pass through to the test.
    static std::optional<CompressionError::Case> errorOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const CompressionError& error) {
            return error.kind();
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
    FakeTools tools;
};

// Each case checks that the route is chosen from the file's content first, with a .webp name
// taking precedence, and that the output name matches the input's in the chosen folder.
TEST_F(ImageCompressionServiceTest, ChoosesTheRouteByContentTypeThenByWebpExtension) {
    const struct {
        QString name;
        QByteArray bytes;
        QString route;
    } cases[] = {
        {"a.png", pngBytes(), "png"},
        {"a.jpg", jpegBytes(), "jpeg"},
        {"photo.png", jpegBytes(), "jpeg"}, // the content decides, not the name
        {"a.webp", webpBytes(), "webp"},
        {"x.WEBP", pngBytes(), "webp"}, // a .webp name takes the WebP route whatever it holds
        {"a.tiff", encoded(types::tiff), "imageio:public.tiff"},
        {"a.heic", encoded(types::heic), "imageio:public.heic"},
        {"a.bmp", encoded(types::bmp), "imageio:com.microsoft.bmp"},
    };
    // The recorder stops at the route, so the fake tools are never run.
    const RouteRecorder service{kv::PngquantService(fakeResources())};
    for (const auto& c : cases) {
        // An empty fixture means the platform lacks that encoder; failing here keeps it from
        // looking like a routing result.
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name.toStdString();
        service.compress(write(c.name, c.bytes), toFolder());
        EXPECT_EQ(service.route, c.route) << c.name.toStdString();
        EXPECT_EQ(service.output, QDir(outFolder()).filePath(c.name)) << c.name.toStdString();
    }
}

// Text and an empty file, both under a .png name, must fail as unreadable. The same recorder is
// reused, and its route staying empty shows neither reached a route.
TEST_F(ImageCompressionServiceTest, NonImagesFailBeforeAnyFolderIsMade) {
    const RouteRecorder service{kv::PngquantService(fakeResources())};
    for (const QByteArray& bytes : {QByteArray("just some text"), QByteArray()}) {
        const QString input = write("notes.png", bytes);
        EXPECT_EQ(errorOf([&] { service.compress(input, toFolder()); }), CompressionError::Case::CannotReadImage);
        EXPECT_TRUE(service.route.isEmpty());
        // Checks the parent "out", not only "out/nested": not even the first level may be created.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    }
}

// The recompression reads a JPEG from its file; one whose start it cannot take is explained by the image reader,
// in the reader's own words, before any folder is made.
TEST_F(ImageCompressionServiceTest, JpegsThatCannotBeOpenedAreExplainedByTheReader) {
    const QByteArray good = jpegBytes();
    QByteArray huge = good; // the frame header declares 65535 x 65535 pixels
    // The SOF0 marker. After it come length (2), precision (1), height (2) and width (2), so
    // offsets 5 to 8 hold the two dimensions.
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    for (int i = 5; i < 9; ++i)
        huge[frame + i] = char(0xFF);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"start only", good.left(3)},
        {"header cut short", good.left(100)},
        {"over the limits", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write("photo.jpg", c.bytes);
        QString readerReason;
        // The reader's own reason is taken first, so the service's message can be compared with it
        // word for word.
        ASSERT_FALSE(kv::ImageSource::open(input, &readerReason));
        ASSERT_FALSE(readerReason.isEmpty());
        try {
            // A default-constructed service suffices, since the failure comes before any tool
            // would run.
            ImageCompressionService().compress(input, toFolder());
            // ADD_FAILURE is non-fatal, so the checks on the input and on the folder below still
            // run.
            ADD_FAILURE() << "compressed";
        } catch (const CompressionError& error) {
            EXPECT_EQ(error.kind(), CompressionError::Case::CannotReadImage);
            EXPECT_EQ(error.reason(), readerReason);
        }
        EXPECT_EQ(readFile(input), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    }
}

// outputPath keeps the name as given, case and missing extension included. With replaceOriginal it
// is the input's own path.
TEST_F(ImageCompressionServiceTest, OutputKeepsTheInputsExactNameInTheChosenFolder) {
    const RouteRecorder service{kv::PngquantService(fakeResources())};
    const struct {
        QString name;
        CompressionSettings settings;
        QString expected;
    } cases[] = {
        {"Photo.PNG", toFolder(), QDir(outFolder()).filePath("Photo.PNG")},
        {"no-extension", toFolder(), QDir(outFolder()).filePath("no-extension")},
        {"Photo.PNG", replacing(), inPath("Photo.PNG")},
    };
    for (const auto& c : cases) {
        const QString input = write(c.name, pngBytes());
        EXPECT_EQ(service.outputPath(input, c.settings), c.expected);
    }
    // Asking for output paths into the folder leaves that folder created on disk.
    EXPECT_TRUE(QFileInfo(outFolder()).isDir());
}

TEST_F(ImageCompressionServiceTest, PngRunsPngquantWithTheQualityRange) {
    // The fake copies the input to the output path, so the "compressed" file is the original PNG.
    installFakePngquant("cp \"$7\" \"$3\"\n");
    const QString input = write("shot.png", pngBytes());
    const ImageCompressionService service{kv::PngquantService(fakeResources())};
    const auto result = service.compress(input, toFolder(80));
    const QStringList arguments = tools.recordedArguments();
    ASSERT_EQ(arguments.size(), 7);
    // For quality 80 the range passed is 70-90, ten either side.
    EXPECT_EQ(arguments[0], "--quality=70-90");
    // The input is the last of the seven arguments, after the output option.
    EXPECT_EQ(arguments[6], input);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.outputPath, QDir(outFolder()).filePath("shot.png"));
    // The reported size must be that of the file actually written.
    EXPECT_EQ(result.outputSize, QFileInfo(*result.outputPath).size());
    EXPECT_FALSE(result.error);
}

TEST_F(ImageCompressionServiceTest, RealRoutesWriteReadableFilesOfTheSameType) {
    // Uses the real pngquant from the build's resources; the other routes use the real encoders
    // too.
    const ImageCompressionService service{kv::PngquantService(realResources())};
    const struct {
        QString name;
        QByteArray bytes;
        QString type;
    } cases[] = {
        {"shot.png", pngBytes(flatPicture()), types::png},
        {"photo.jpg", jpegBytes(), types::jpeg},
        {"image.webp", webpBytes(), types::webp},
        {"image.heic", encoded(types::heic, 1.0), types::heic},
    };
    for (const auto& c : cases) {
        const QString input = write(c.name, c.bytes);
        const auto result = service.compress(input, toFolder(50));
        ASSERT_TRUE(result.outputPath) << c.name.toStdString();
        const auto written = kv::ImageSource::open(*result.outputPath);
        ASSERT_TRUE(written) << c.name.toStdString();
        EXPECT_EQ(written->typeIdentifier(), c.type);
        // Recompression must not resize: the output's pixel size equals the input's.
        EXPECT_EQ(written->properties().pixelSize, kv::ImageSource::open(input)->properties().pixelSize);
        EXPECT_EQ(*result.outputSize, QFileInfo(*result.outputPath).size());
        EXPECT_EQ(readFile(input), c.bytes) << "the input must stay as it was";
    }
}

TEST_F(ImageCompressionServiceTest, JpegQualityDropsTheFractionAndIsClamped) {
    const struct {
        double quality;
        int expected;
    } cases[] = {{79.9, 79}, {80, 80}, {150, 100}, {-20, 0}, {0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageCompressionService::jpegQuality(c.quality), c.expected) << c.quality;

    const QString input = write("photo.jpg", jpegBytes());
    const auto result = ImageCompressionService().compress(input, toFolder(79.9));
    // Byte equality with a direct encode at 79 shows the truncated value, not 79.9 or 80, reaches
    // the JPEG encoder.
    kv::MozjpegService().compress(input, dir.filePath("at79.jpg"), 79);
    EXPECT_EQ(readFile(*result.outputPath), readFile(dir.filePath("at79.jpg")));
}

TEST_F(ImageCompressionServiceTest, TiffKeepsLzwAtFullQualityAndUsesJpegBelow) {
    const QString input = write("scan.tiff", largeTiff());
    const struct {
        double quality;
        int compression;
    } cases[] = {{100, 5}, {60, 7}};
    for (const auto& c : cases) {
        const auto result = ImageCompressionService().compress(input, toFolder(c.quality));
        EXPECT_EQ(tiffCompression(readFile(*result.outputPath)), c.compression) << c.quality;
    }
}

TEST_F(ImageCompressionServiceTest, HeicQualityReachesTheEncoder) {
    const QString input = write("image.heic", encoded(types::heic, 1.0));
    // Both runs write the same output path; the low size is saved before the second run replaces
    // the file.
    const auto low = ImageCompressionService().compress(input, toFolder(10));
    const qint64 lowSize = *low.outputSize;
    const auto high = ImageCompressionService().compress(input, toFolder(95));
    EXPECT_LT(lowSize, *high.outputSize);
}

TEST_F(ImageCompressionServiceTest, ReplacingWritesTheNewFileOverTheInput) {
    // The smallest file pngquant's output check takes: a signature and the closing chunk.
    installFakePngquant("printf '\\211PNG\\r\\n\\032\\nquantised\\0\\0\\0\\0IEND\\256B`\\202' > \"$3\"\n");
    const ImageCompressionService service{kv::PngquantService(fakeResources())};
    const QString input = write("shot.png", pngBytes());
    const auto result = service.compress(input, replacing());
    // When replacing, the reported output path is the input path itself.
    EXPECT_EQ(result.outputPath, input);
    EXPECT_TRUE(readFile(input).contains("quantised"));
    // Only the one file is left in the input's folder: nothing temporary stays beside it.
    EXPECT_EQ(folderEntries(dir.filePath("in")), QStringList{"shot.png"});
}

// Whatever fails (the route, the disk, the final move), the input stays byte for byte.
TEST_F(ImageCompressionServiceTest, FailuresNeverTouchTheInput) {
    // The fake writes a partial output and exits with status 2, so the PNG cases fail inside
    // pngquant.
    installFakePngquant("printf 'partial' > \"$3\"\nexit 2\n");
    const struct {
        const char* name;
        QString file;
        QByteArray bytes;
        bool diskFull;
        bool sameFolder; // output folder is the input's own folder, without replacing
    } cases[] = {
        {"pngquant fails", "a.png", pngBytes(), false, false},
        {"CMYK JPEG", "a.jpg", cmykJpegBytes(), false, false},
        {"WebP name, PNG content", "a.webp", pngBytes(), false, false},
        {"JPEG, disk full", "a.jpg", jpegBytes(), true, false},
        {"WebP, disk full", "a.webp", webpBytes(), true, false},
        {"HEIC, disk full", "a.heic", encoded(types::heic), true, false},
        {"TIFF, disk full", "a.tiff", largeTiff(), true, false},
        {"JPEG into its own folder, disk full", "a.jpg", jpegBytes(), true, true},
        {"HEIC into its own folder, disk full", "a.heic", encoded(types::heic), true, true},
    };
    for (const auto& c : cases) {
        // The input folder is rebuilt for each case, so leftovers from one case cannot mask
        // another's.
        QDir(dir.filePath("in")).removeRecursively();
        QDir(dir.path()).mkpath("in");
        const QString input = write(c.file, c.bytes);
        // Dependencies are passed explicitly, so fullDisk() can stand in for SafeWrite only in the
        // disk-full cases.
        const ImageCompressionService service(kv::PngquantService(fakeResources()), kv::MozjpegService(),
                                              kv::WebPCoder::shared(), c.diskFull ? fullDisk() : kv::SafeWrite());
        // Most cases replace the input. sameFolder writes into the input's folder under the same
        // name without replacing, which must also leave the input alone.
        CompressionSettings settings = replacing();
        if (c.sameFolder) {
            settings.replaceOriginal = false;
            settings.outputFolder = dir.filePath("in");
        }
        // Any kv::Error is accepted, since the cases fail in different layers.
        EXPECT_THROW(service.compress(input, settings), kv::Error) << c.name;
        EXPECT_EQ(readFile(input), c.bytes) << c.name;
        EXPECT_EQ(folderEntries(dir.filePath("in")), QStringList{c.file}) << c.name;
    }
}

// pngquant exits 0 even when it could not finish its file; an empty or cut output never replaces the input.
TEST_F(ImageCompressionServiceTest, AnUnfinishedPngquantOutputIsAFailure) {
    // ":" truncates the output to empty and head copies only the first 40 bytes. Both scripts end
    // with exit status 0.
    for (const QByteArray& body : {QByteArray(": > \"$3\"\n"), QByteArray("head -c 40 \"$7\" > \"$3\"\n")}) {
        SCOPED_TRACE(body.toStdString());
        installFakePngquant(body);
        const QString input = write("shot.png", pngBytes());
        const ImageCompressionService service{kv::PngquantService(fakeResources())};
        // Replacing is used so that accepting the cut output would visibly overwrite the input.
        EXPECT_EQ(errorOf([&] { service.compress(input, replacing()); }), CompressionError::Case::PngquantFailed);
        EXPECT_EQ(readFile(input), pngBytes());
    }
}

TEST_F(ImageCompressionServiceTest, AFullTemporaryFolderKeepsTheInputAndSaysSo) {
    const kv::test::FullFolder full;
    // Skipped, not failed, where the full file system cannot be mounted.
    if (!full.isValid())
        GTEST_SKIP() << "a full file system needs root to mount";
    // Temporary files go to TMPDIR, so redirecting it sends the service's temporary output onto
    // the full file system.
    const kv::test::ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(full.path()));
    const ImageCompressionService service{kv::PngquantService(realResources())};
    const QString input = write("shot.png", pngBytes());
    try {
        service.compress(input, replacing());
        FAIL() << "compressed into a full temporary folder";
    } catch (const kv::CompressionError& error) {
        // The tool's own category, then the folder and the system's reason; never the temporary file's name.
        const QString message = error.message();
        EXPECT_TRUE(message.startsWith(kv::L("error_pngquant_failed"))) << message.toStdString();
        EXPECT_TRUE(message.contains(full.path())) << message.toStdString();
        // The system's wording for ENOSPC is taken from strerror, so the check holds in any
        // locale.
        EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("kestrovane-"))) << message.toStdString();
    }
    EXPECT_EQ(readFile(input), pngBytes());
}

TEST_F(ImageCompressionServiceTest, WhatIsInTheWayStaysAndTheOutputTakesAFreeName) {
    // A folder holds the output's name: it is left alone, and the output is written beside it.
    const QString input = write("a.jpg", jpegBytes());
    // A folder with content blocks the name "a.jpg"; the service must neither remove it nor write
    // into it.
    ASSERT_TRUE(QDir().mkpath(QDir(outFolder()).filePath("a.jpg/inside")));
    const auto result = ImageCompressionService().compress(input, toFolder());
    // The first free name adds " 2" before the extension.
    EXPECT_EQ(*result.outputPath, QDir(outFolder()).filePath("a 2.jpg"));
    EXPECT_EQ(readFile(input), jpegBytes());
    EXPECT_TRUE(QFileInfo(QDir(outFolder()).filePath("a.jpg/inside")).isDir());
    EXPECT_EQ(folderEntries(outFolder()), (QStringList{"a 2.jpg", "a.jpg"}));
}

TEST_F(ImageCompressionServiceTest, MultiFrameInputsAreRefusedAndKept) {
    // Fixtures joined by the command-line tools of libtiff (as a classic TIFF and as a BigTIFF) and libwebp.
    write("pages.tiff", joinedTiff({picture(), picture().mirrored()}));
    write("pages-big.tiff", joinedTiff({picture(), picture().mirrored()}, /*bigTiff=*/true));
    writeFile(dir.filePath("f1.png"), pngBytes());
    writeFile(dir.filePath("f2.png"), pngBytes(picture().mirrored()));
    // The animated WebP is joined by img2webp from the system's fixed path; the test fails if that
    // tool does not run.
    const auto img2webp = kv::ChildProcess::run(
        "/usr/bin/img2webp", {"-lossy", dir.filePath("f1.png"), dir.filePath("f2.png"), "-o", inPath("anim.webp")});
    ASSERT_TRUE(img2webp.succeeded()) << img2webp.standardError.toStdString();
    // Animated PNGs: three frames; two frames behind a default image of their own.
    const QList<QImage> frames{flatPicture(), flatPicture().mirrored(), flatPicture().mirrored(true, false)};
    write("anim.png", animatedPng(frames));
    // Here the default image shown by plain PNG readers is not one of the animation's frames.
    write("anim-default-apart.png", animatedPng(frames.mid(0, 2), /*defaultImageIsFrame=*/false));

    for (const QString name : {"pages.tiff", "pages-big.tiff", "anim.webp", "anim.png", "anim-default-apart.png"}) {
        const QByteArray before = readFile(inPath(name));
        ASSERT_FALSE(before.isEmpty()) << name.toStdString();
        // Each file is refused both when replacing and when writing to a folder.
        for (const CompressionSettings& settings : {replacing(), toFolder()}) {
            EXPECT_EQ(errorOf([&] { ImageCompressionService().compress(inPath(name), settings); }),
                      CompressionError::Case::MultiframeNotSupported)
                << name.toStdString();
        }
        // Checked after both runs, so neither attempt may have changed the file.
        EXPECT_EQ(readFile(inPath(name)), before);
    }
}

} // namespace

namespace {

// PNGs that the image reader reads but pngquant's reader refuses are compressed from a clean copy of their
// pixels: in the same look (colour statement, transparency), with nothing of the rest of the file.
TEST_F(ImageCompressionServiceTest, PngsPngquantCannotReadAreCompressedFromTheirPixels) {
    // A 40 x 40 block in the top-left corner becomes fully transparent.
    QImage seeThrough = flatPicture().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            seeThrough.setPixel(x, y, qRgba(0, 0, 0, 0));
    QImage adobe = flatPicture();
    // The Adobe RGB colour space is written into the PNG, and the output must carry the same
    // profile.
    adobe.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    // The IDAT length sits in the four bytes before its type. The CRC follows type (4) and data
    // (length), so it starts at idat + 4 + length. XOR with 0x5A changes the checksum's first
    // byte.
    const auto damagedChecksum = [](QByteArray png) {
        const qsizetype idat = png.indexOf("IDAT");
        const qsizetype crc = idat + 4 + qFromBigEndian<quint32>(png.constData() + idat - 4);
        png[crc] = char(png[crc] ^ 0x5A);
        return png;
    };
    const auto withChunkBeforePixels = [](QByteArray png, const char* type, const QByteArray& data) {
        // Inserting before the IDAT's length field places the chunk just ahead of the first IDAT.
        png.insert(png.indexOf("IDAT") - 4, kv::png::chunk(type, data));
        return png;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"damaged checksum", damagedChecksum(pngBytes(flatPicture()))},
        {"empty text chunk", withChunkBeforePixels(pngBytes(flatPicture()), "tEXt", {})},
        {"empty international text chunk", withChunkBeforePixels(pngBytes(flatPicture()), "iTXt", {})},
        {"transparent, damaged checksum", damagedChecksum(pngByLibpng(seeThrough, false))},
        {"profiled, damaged checksum", damagedChecksum(pngBytes(adobe))},
        {"gamma 1.8, with text, empty text chunk",
         withChunkBeforePixels(withChunkBeforePixels(pngWithChunks(flatPicture(), {{"gAMA", gammaChunk(1 / 1.8)}}),
                                                     "tEXt", "Author" + QByteArray(1, '\0') + "Someone"),
                               "iTXt", {})},
    };
    // Real pngquant: the cases depend on what its own reader refuses.
    const ImageCompressionService service{kv::PngquantService(realResources())};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write("shot.png", c.bytes);
        const auto source = kv::ImageSource::open(input);
        ASSERT_TRUE(source);
        // Premultiplied form makes all fully transparent pixels compare equal, whatever colour
        // they hold.
        const auto premultiplied = [](const std::optional<QImage>& image) {
            return image.value_or(QImage()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage expected = premultiplied(source->decodeFirstImage());
        const auto result = service.compress(input, toFolder(90));
        const QByteArray written = readFile(*result.outputPath);
        // The text chunk's value must not reach the output.
        EXPECT_FALSE(written.contains("Someone"));
        const auto output = kv::ImageSource::open(*result.outputPath);
        ASSERT_TRUE(output);
        EXPECT_EQ(output->properties().iccProfile, source->properties().iccProfile);
        EXPECT_EQ(output->properties().pngColourChunks, source->properties().pngColourChunks);
        // Few colours: quantised, every pixel keeps its colour and alpha.
        EXPECT_EQ(premultiplied(output->decodeFirstImage()), expected);
        EXPECT_EQ(readFile(input), c.bytes);
    }
}

// pngquant refusing even the clean copy is told in words, never by its status, nor by the copy's name.
TEST_F(ImageCompressionServiceTest, APngNobodyCanCompressIsToldInWords) {
    // The fake refuses each run with status 25 and a message naming its input; the service's
    // message must contain neither.
    installFakePngquant("echo \"error: cannot decode image $7\" >&2\nexit 25\n");
    const ImageCompressionService service{kv::PngquantService(fakeResources())};
    const QByteArray png = pngBytes();
    const QString input = write("shot.png", png);
    for (const CompressionSettings& settings : {toFolder(), replacing()}) {
        try {
            service.compress(input, settings);
            ADD_FAILURE() << "compressed";
        } catch (const CompressionError& error) {
            // The message is two fixed localized phrases joined by a space, the same whether
            // writing to a folder or replacing.
            EXPECT_EQ(error.message(),
                      kv::L("error_pngquant_failed") + ' ' + kv::L("reason_pngquant_reading_refused"));
        }
        EXPECT_EQ(readFile(input), png);
    }
    // The second run was on the clean copy, not on the user's file.
    EXPECT_NE(tools.recordedArguments().value(6), input);
}

} // namespace

namespace {

// pngquant drops an eXIf chunk with the rest: the orientation goes back, or the picture would show turned.
TEST_F(ImageCompressionServiceTest, ATurnedPngStaysUpright) {
    // EXIF orientation 6 is added to the PNG's metadata; withMetadata's optional result is taken
    // as present.
    const QByteArray turned = *kv::png::withMetadata(pngBytes(flatPicture()), exifWithOrientation(6), {});
    const QString input = write("turned.png", turned);
    const auto source = kv::ImageSource::open(input);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->properties().orientation, 6);
    const auto result = ImageCompressionService{kv::PngquantService(realResources())}.compress(input, toFolder(90));
    // The compressed file must be the one used, so the orientation has to survive in it.
    ASSERT_FALSE(result.keptOriginal);
    const auto output = kv::ImageSource::open(*result.outputPath);
    ASSERT_TRUE(output);
    // Both pictures are decoded and brought to one format. Equality shows the output reads with
    // the same orientation as the source.
    EXPECT_EQ(output->decodeFirstImage().value_or(QImage()).convertToFormat(QImage::Format_RGB32),
              source->decodeFirstImage().value_or(QImage()).convertToFormat(QImage::Format_RGB32));
}

} // namespace
