// SPDX-License-Identifier: MIT
// libheif and libtiff are opened the first time a run needs them, not linked into the programs, and SVG files are
// drawn by the svgrender program: the engine command, which links none of them, still reads and writes HEIF files,
// reads SVG files and writes TIFF.
#include "platform/ChildProcess.h"
#include "platform/LazyLibrary.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Every run below goes through this built command, so HEIF, TIFF and SVG support must come from
// what the command itself opens at run time.
const QString kvengine = QStringLiteral(KV_BUILD_DIR "/bench/kvengine");

// True only when the command exited by itself with status 0; a timeout, a crash or any non-zero
// status gives false, so one failed file in a run fails the assertion.
bool runs(const QStringList& arguments) {
    ChildProcess::Options options;
    options.wallClockLimit = std::chrono::minutes(2);
    const ChildProcess::Result result = ChildProcess::run(kvengine, arguments, options);
    return result.outcome == ChildProcess::Outcome::Exited && result.exitCode == 0;
}

// Decodes the first image and samples its middle pixel, e.g. (32, 24) for a 64 x 48 picture; an
// unreadable file gives an invalid QColor, which then fails the near check instead of stopping the
// test.
QColor centreOf(const QString& path) {
    const std::optional<ImageSource> source = ImageSource::open(path);
    const std::optional<QImage> image = source ? source->decodeFirstImage() : std::nullopt;
    return image ? image->pixelColor(image->width() / 2, image->height() / 2) : QColor();
}

TEST(OpenedWhenNeeded, TheEngineCommandReadsAndWritesHeifReadsSvgAndWritesTiff) {
    QTemporaryDir dir;
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    EncodeOptions options;
    options.lossyQuality = 0.9;
    // The HEIC input is encoded in this process at lossy quality 0.9; the dereference requires the
    // encoder to have produced bytes.
    test::writeFile(dir.filePath("red.heic"), *encodeImage(red, types::heic, options));
    // Fill #1e3cdc is (30, 60, 220), the colour expected at the centre of out/blue.png.
    test::writeFile(dir.filePath("blue.svg"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#1e3cdc"/></svg>)");
    test::writeFile(dir.filePath("green.png"), [] {
        QImage green(32, 32, QImage::Format_RGB32);
        green.fill(QColor(30, 200, 60));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        green.save(&buffer, "PNG");
        return bytes;
    }());
    const QString out = dir.filePath("out");
    // One run takes a HEIF input and an SVG input, so reading HEIF and drawing SVG both happen
    // within a single command run.
    ASSERT_TRUE(runs({"convert", dir.filePath("red.heic"), dir.filePath("blue.svg"), "--to", "PNG", "--out", out}));
    ASSERT_TRUE(runs({"convert", dir.filePath("green.png"), "--to", "HEIC", "--out", out}));
    // Output takes the extension "tiff", which is why the file read back is out/green.tiff.
    ASSERT_TRUE(runs({"convert", dir.filePath("green.png"), "--to", "TIFF", "--out", out}));
    // A tolerance of 8 per channel absorbs lossy HEIF encoding and colour conversion on the way
    // back.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
    };
    EXPECT_TRUE(near(centreOf(dir.filePath("out/red.png")), QColor(220, 30, 30)));
    EXPECT_TRUE(near(centreOf(dir.filePath("out/blue.png")), QColor(30, 60, 220)));
    EXPECT_TRUE(near(centreOf(dir.filePath("out/green.heic")), QColor(30, 200, 60)));
    EXPECT_TRUE(near(centreOf(dir.filePath("out/green.tiff")), QColor(30, 200, 60)));
}

// A library name that cannot be loaded leaves the object closed, and resolving through it fails
// even for a symbol that zlib provides.
TEST(OpenedWhenNeeded, AMissingLibraryIsNotOpenAndGivesNoFunctions) {
    const LazyLibrary missing({"libkestrovane-no-such-library.so.1"});
    EXPECT_FALSE(missing.isOpen());
    int (*function)() = nullptr;
    EXPECT_FALSE(missing.resolve(function, "zlibVersion"));
    const LazyLibrary zlib({"libz.so.1"});
    ASSERT_TRUE(zlib.isOpen());
    const char* (*version)() = nullptr;
    ASSERT_TRUE(zlib.resolve(version, "zlibVersion"));
    EXPECT_NE(version(), nullptr);
    // An open library still returns false for a symbol it does not export.
    EXPECT_FALSE(zlib.resolve(version, "no_such_function_anywhere"));
}

} // namespace
