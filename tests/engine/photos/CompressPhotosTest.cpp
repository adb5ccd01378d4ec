// SPDX-License-Identifier: MIT
// Compress on camera-like files: honest results, upright pixels, true colours, no silent overwrite.
#include "../jpeg/JpegFixtures.h"
#include "PhotoFixtures.h"
#include "engine/Errors.h"
#include "engine/compression/ImageCompressionService.h"
#include "platform/PathBytes.h"
#include "platform/UserFiles.h"
#include "platform/images/WebPCoder.h"
#include "support/FakeTools.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// Fixtures name only the fields a case cares about; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using kv::CompressionError;
using kv::CompressionSettings;
using kv::ImageCompressionService;
using namespace kv::test;

namespace {

class CompressPhotosTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    QString outFolder() const { return dir.filePath("out"); }
    CompressionSettings settings(double quality, bool replace) const {
        CompressionSettings s;
        s.quality = quality;
        s.replaceOriginal = replace;
        if (!replace)
            s.outputFolder = outFolder();
        return s;
    }
    static kv::Resources realResources() { return kv::Resources({QStringLiteral(KV_BUILD_DIR "/Resources")}); }

    QTemporaryDir dir;
    FakeTools tools;
};

// A recompression that comes out larger is not kept: the input's bytes stand, and the result says so.
TEST_F(CompressPhotosTest, ANotSmallerResultKeepsTheInputsBytes) {
    // Finished PNGs as far as the service checks (signature, closing chunk), larger than any input here.
    tools.install("Tools/pngquant", "{ printf '\\211PNG\\r\\n\\032\\n'; head -c 100000 /dev/zero;"
                                    " printf '\\0\\0\\0\\0IEND\\256B`\\202'; } > \"$3\"\n");
    const ImageCompressionService service{kv::PngquantService(tools.resources())};
    const QByteArray original = pngOf(quadrants(40, 30));
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "replacing" : "into a folder");
        const QString input = write(replace ? "a.png" : "b.png", original);
        const auto result = service.compress(input, settings(80, replace));
        EXPECT_TRUE(result.keptOriginal);
        EXPECT_EQ(readFile(*result.outputPath), original);
        EXPECT_EQ(*result.outputSize, original.size());
        EXPECT_EQ(readFile(input), original);
    }
    // A name that is not UTF-8 is measured by its bytes too: its larger result is not kept either.
    const QByteArray rawName = QFile::encodeName(dir.path()) + "/raw\xFF.png";
    const int fd = ::open(rawName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, original.constData(), size_t(original.size())), original.size());
    ::close(fd);
    const QString raw = kv::pathFromBytes(rawName);
    EXPECT_TRUE(service.compress(raw, settings(80, true)).keptOriginal);
    EXPECT_EQ(kv::userfiles::read(raw), original);
    ::unlink(rawName.constData()); // the temporary folder's own clean-up cannot reach the name

    tools.install("Tools/pngquant", "printf '\\211PNG\\r\\n\\032\\ntiny\\0\\0\\0\\0IEND\\256B`\\202' > \"$3\"\n");
    const QString input = write("c.png", original);
    const auto smaller = service.compress(input, settings(80, true));
    EXPECT_FALSE(smaller.keptOriginal);
    EXPECT_TRUE(readFile(input).contains("tiny"));
}

TEST_F(CompressPhotosTest, DamagedJpegsFailAndWriteNothing) {
    const QByteArray photo = makeJpeg({.width = 640, .height = 480, .quality = 90});
    QByteArray badHuffman = photo;
    for (qsizetype i = photo.size() / 2; i < photo.size() / 2 + 64; i += 2) {
        badHuffman[i] = char(0xFF); // a run of one-bits (stuffed 0xFF 0x00) is no Huffman code
        badHuffman[i + 1] = '\0';
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"truncated.jpg", photo.left(photo.size() / 3)}, {"scrambled.jpg", badHuffman}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write(c.name, c.bytes);
        for (const bool replace : {false, true}) {
            try {
                ImageCompressionService().compress(input, settings(80, replace));
                ADD_FAILURE() << "a damaged JPEG was compressed";
            } catch (const CompressionError& error) {
                EXPECT_EQ(error.kind(), CompressionError::Case::CannotReadImage);
            }
        }
        EXPECT_EQ(readFile(input), c.bytes);
        EXPECT_TRUE(QDir(outFolder()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(CompressPhotosTest, ARotatedWebPComesOutUpright) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "into a folder");
        const QString input = write(replace ? "r.webp" : "f.webp", sidewaysWebP());
        const auto result = ImageCompressionService().compress(input, settings(40, replace));
        ASSERT_FALSE(result.keptOriginal);
        // The output carries no orientation: its stored pixels themselves must be upright.
        const auto stored = kv::WebPCoder::shared().decode(readFile(*result.outputPath));
        ASSERT_TRUE(stored);
        EXPECT_TRUE(isUprightQuadrants(*stored));
    }
}

// Wide-gamut photos keep their look: compared in sRGB, the output matches the input.
TEST_F(CompressPhotosTest, WideGamutColoursSurvive) {
    const QColorSpace adobe(QColorSpace::AdobeRgb);
    JpegFixture fixture{.width = 64, .height = 32, .quality = 98};
    const QImage blocks = saturatedBlocks(adobe);
    fixture.sample = [&blocks](int x, int y, int c) {
        const QRgb p = blocks.pixel(x, y);
        return c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p);
    };
    fixture.icc = adobe.iccProfile();
    const QString jpeg = write("adobe.jpg", makeJpeg(fixture));
    const QString png = write("p3.png", pngOf(saturatedBlocks(QColorSpace(QColorSpace::DisplayP3))));
    const ImageCompressionService service{kv::PngquantService(realResources())};
    for (const QString& input : {jpeg, png}) {
        SCOPED_TRACE(input.toStdString());
        const auto result = service.compress(input, settings(60, false));
        EXPECT_LT(meanSrgbDifference(readUpright(*result.outputPath), readUpright(input)), 3.0);
    }
}

// Compressing into the input's own folder without replace-original never replaces the original, nor any
// file the user already has; the entry's own previous output is updated in place.
TEST_F(CompressPhotosTest, OutputsTakeAFreeNameUnlessTheyAreTheEntrysOwn) {
    const QByteArray photo = makeJpeg({.width = 320, .height = 240, .quality = 100});
    const QString input = write("photo.jpg", photo);
    CompressionSettings s = settings(50, false);
    s.outputFolder = dir.path();
    const auto first = ImageCompressionService().compress(input, s);
    EXPECT_EQ(*first.outputPath, dir.filePath("photo 2.jpg"));
    EXPECT_EQ(readFile(input), photo);
    const auto second = ImageCompressionService().compress(input, s);
    EXPECT_EQ(*second.outputPath, dir.filePath("photo 3.jpg"));
    s.previousOutput = first.outputPath;
    const auto rerun = ImageCompressionService().compress(input, s);
    EXPECT_EQ(*rerun.outputPath, dir.filePath("photo 2.jpg"));
    EXPECT_EQ(QDir(dir.path()).entryList({"*.jpg"}, QDir::Files).size(), 3);
}

// pngquant cannot reach the range on a photo: compress keeps its refusal, and says how to get further.
TEST_F(CompressPhotosTest, AnUnreachablePngQualityIsRefusedWithAHint) {
    const QString input = write("photo.png", pngOf(noisyPhoto()));
    const ImageCompressionService service{kv::PngquantService(realResources())};
    try {
        service.compress(input, settings(90, true));
        FAIL() << "compressed a photo at quality 90";
    } catch (const CompressionError& error) {
        EXPECT_EQ(error.kind(), CompressionError::Case::PngquantQualityTooLow);
        EXPECT_TRUE(error.message().contains("Lower the quality")) << error.message().toStdString();
    }
    EXPECT_EQ(readFile(input), pngOf(noisyPhoto()));
}

} // namespace
