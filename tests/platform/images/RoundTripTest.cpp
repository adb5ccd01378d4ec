// SPDX-License-Identifier: MIT
#include "ImageFixtures.h"

#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"

#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::Fill;

// One encoder setting under test. lossy chooses tolerance over near-exact comparison. keepsAlpha
// decides whether the decoded picture must report alpha and whether expected pixels are flattened
// on white. extension names the file handed to the checker.
struct Format {
    const char* name;
    QString type;
    TiffCompression compression;
    bool lossy;
    bool keepsAlpha;
    // An independent reader from Debian that must accept the file ("" when none), its arguments before the path.
    QString checker;
    QStringList checkerArguments;
    const char* extension;
};

// Both TIFF rows share types::tiff and differ only in compression. The other rows carry Lzw too,
// and the test passes it to every encoder alike.
const Format formats[] = {
    {"png", types::png, TiffCompression::Lzw, false, true, {}, {}, "png"},
    {"jpeg", types::jpeg, TiffCompression::Lzw, true, false, "djpeg", {"-outfile", "/dev/null"}, "jpeg"},
    {"heic", types::heic, TiffCompression::Lzw, true, true, "heif-info", {}, "heic"},
    {"heif", types::heif, TiffCompression::Lzw, true, true, "heif-info", {}, "heif"},
    {"webp", types::webp, TiffCompression::Lzw, true, true, "webpinfo", {"-quiet"}, "webp"},
    {"tiff_lzw", types::tiff, TiffCompression::Lzw, false, true, "tiffinfo", {"-D"}, "tiff"},
    {"tiff_jpeg", types::tiff, TiffCompression::Jpeg, true, false, "tiffinfo", {"-D"}, "tiff"},
    {"bmp", types::bmp, TiffCompression::Lzw, false, false, {}, {}, "bmp"},
};

struct Case {
    Format format;
    Fill fill;
    double quality;
};

// The case name is format, fill, then quality as a whole percentage. For example, png with
// Fill::Opaque at 0.5 gives "png_opaque_q50". fills is indexed by int(c.fill), so its order must
// follow the enum's values.
std::string describe(const Case& c) {
    const char* fills[] = {"opaque", "alpha", "gray"};
    return std::string(c.format.name) + "_" + fills[int(c.fill)] + "_q" + std::to_string(int(c.quality * 100));
}

// googletest finds this by argument lookup, so a failing case prints its name rather than raw
// bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << describe(c);
}

// Names are letters, digits and underscores, and each format, fill and quality triple gives a
// distinct one, as googletest requires.
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return describe(info.param);
}

// 8 formats, 3 fills and 2 qualities make 48 cases. Lossless formats get both qualities as well,
// though only the lossy tolerance reads them.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Format& format : formats) {
        for (const Fill fill : {Fill::Opaque, Fill::Alpha, Fill::Gray}) {
            for (const double quality : {0.5, 0.95})
                cases.push_back({format, fill, quality});
        }
    }
    return cases;
}

// What a reader should see: formats without alpha show the picture on white.
QImage expectedPixels(const QImage& original, const Format& format) {
    // The original is returned untouched when the format keeps alpha or there is nothing to
    // flatten. Otherwise it is painted over white, so a fully transparent pixel is expected to
    // come back white.
    if (format.keepsAlpha || !original.hasAlphaChannel())
        return original;
    QImage flat(original.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, original);
    return flat;
}

class RoundTrip : public testing::TestWithParam<Case> {};

TEST_P(RoundTrip, OurReaderSeesWhatOurWriterWrote) {
    const Case& c = GetParam();
    // Odd sizes catch chroma subsampling and stride mistakes.
    const QImage original = test::makePicture(67, 41, c.fill);
    // copy() makes a separate buffer, so the comparison below catches an encoder that writes into
    // the caller's image.
    const QImage untouched = original.copy();
    EncodeOptions options;
    options.lossyQuality = c.quality;
    options.tiffCompression = c.format.compression;
    const auto bytes = encodeImage(original, c.format.type, options);
    // ASSERT rather than EXPECT, because every later step dereferences bytes.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(original, untouched) << "the encoder changed the caller's pixels";

    const auto source = ImageSource::fromData(*bytes);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->typeIdentifier(), c.format.type);
    EXPECT_EQ(source->properties().pixelSize, original.size());
    EXPECT_EQ(source->properties().orientation, 1);
    // Alpha is expected only when the format keeps it and the fill is Fill::Alpha. Opaque and gray
    // pictures must report none, even as PNG.
    EXPECT_EQ(source->properties().hasAlpha, c.format.keepsAlpha && c.fill == Fill::Alpha);
    const auto decoded = source->decodeFirstImage();
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), original.size());
    EXPECT_EQ(decoded->hasAlphaChannel(), c.format.keepsAlpha && c.fill == Fill::Alpha);

    const QImage expected = expectedPixels(original, c.format);
    // Lossless formats may differ by at most 1 in any channel of any pixel.
    if (!c.format.lossy) {
        EXPECT_LE(test::maxChannelDifference(*decoded, expected), 1);
    } else {
        // The mean difference must stay under 3 at quality 0.95 and under 6 at 0.5, and no single
        // channel may be off by 64 or more.
        EXPECT_LT(test::meanChannelDifference(*decoded, expected), c.quality > 0.9 ? 3.0 : 6.0);
        EXPECT_LT(test::maxChannelDifference(*decoded, expected), 64);
    }
}

// PNG and BMP have no checker, so 6 formats times 6 cases leave 36 here.
std::vector<Case> casesWithIndependentReader() {
    std::vector<Case> cases;
    for (const Case& c : allCases()) {
        if (!c.format.checker.isEmpty())
            cases.push_back(c);
    }
    return cases;
}

class IndependentReader : public testing::TestWithParam<Case> {};

TEST_P(IndependentReader, AcceptsTheFile) {
    const Case& c = GetParam();
    // The checker is looked up on PATH. An empty result fails with the script that installs it.
    const QString program = QStandardPaths::findExecutable(c.format.checker);
    ASSERT_FALSE(program.isEmpty()) << "scripts/bootstrap.sh installs " << c.format.checker.toStdString();
    EncodeOptions options;
    options.lossyQuality = c.quality;
    options.tiffCompression = c.format.compression;
    const auto bytes = encodeImage(test::makePicture(67, 41, c.fill), c.format.type, options);
    ASSERT_TRUE(bytes);
    // The folder and the image in it are removed when the test ends.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("image.") + QLatin1String(c.format.extension));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*bytes);
    // Closing flushes the bytes before the other program reads the file.
    file.close();
    QByteArray output;
    // The checker's own arguments come before the path, as in "tiffinfo -D <path>". Exit status 0
    // counts as accepted, and its output is shown on failure.
    EXPECT_EQ(test::runProgram(program, c.format.checkerArguments + QStringList{path}, &output), 0) << output.toStdString();
    // Beyond accepting the file, heif-info and tiffinfo must report the 67x41 size, and tiffinfo
    // must also name the compression that this case asked for.
    if (c.format.checker == QLatin1String("heif-info")) {
        EXPECT_TRUE(output.contains("67x41")) << output.toStdString();
    }
    if (c.format.checker == QLatin1String("tiffinfo")) {
        EXPECT_TRUE(output.contains("Image Width: 67 Image Length: 41")) << output.toStdString();
        EXPECT_TRUE(output.contains(c.format.compression == TiffCompression::Jpeg ? "JPEG" : "LZW"));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, testing::ValuesIn(allCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Formats, IndependentReader, testing::ValuesIn(casesWithIndependentReader()), caseName);

} // namespace
} // namespace kv

namespace kv {
namespace {

// Opaque HEIC pictures go to the encoder as YCbCr made here: flat patches of pure and mixed colours come back as
// they went in, at odd sizes too (whose last chroma sample covers one column or row), and through the RGB way
// (with alpha, or a profile) alike.
TEST(HeifColours, PatchesKeepTheirColoursThroughEitherWay) {
    // One colour per vertical patch: primaries, yellow, mid gray and a mixed colour.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, QColor(128, 128, 128), QColor(30, 200, 160)};
    // 97x33 gives odd width and height. The alpha case and the profile case take the RGB way into
    // the encoder.
    const struct {
        const char* name;
        QSize size;
        bool alpha;
        QByteArray icc;
    } cases[] = {
        {"opaque, even", {96, 64}, false, {}},
        {"opaque, odd", {97, 33}, false, {}},
        {"with alpha", {96, 64}, true, {}},
        {"with a profile", {96, 64}, false, test::testIccProfile()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(c.size, c.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        // patch is the width divided by 6, rounded up. For 96 it is 16, giving six equal patches.
        // For 97 it is 17, so the last patch spans columns 85 to 96. std::min keeps the colour
        // index at most 5.
        const int patch = (c.size.width() + 5) / 6;
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x)
                picture.setPixelColor(x, y, colours[std::min(5, x / patch)]);
        }
        EncodeOptions options;
        options.lossyQuality = 0.9;
        options.iccProfile = c.icc;
        const std::optional<QByteArray> heic = encodeImage(picture, types::heic, options);
        ASSERT_TRUE(heic);
        const std::optional<ImageSource> source = ImageSource::fromData(*heic);
        ASSERT_TRUE(source);
        std::optional<QImage> decoded = source->decodeFirstImage();
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->size(), c.size);
        // RGB888 drops any alpha, so only colour is compared.
        const QImage back = decoded->convertToFormat(QImage::Format_RGB888);
        for (int i = 0; i < 6; ++i) {
            // Samples sit at the centre of each patch on the middle row. For width 97 that is x =
            // 17i + 8, i.e. 8, 25, …, 93. The min guards against stepping past the right edge.
            const int x = std::min(c.size.width() - 1, i * patch + patch / 2);
            const QColor got = back.pixelColor(x, c.size.height() / 2);
            const QColor want = colours[i];
            // Each channel may be off by 8.
            EXPECT_NEAR(got.red(), want.red(), 8) << i;
            EXPECT_NEAR(got.green(), want.green(), 8) << i;
            EXPECT_NEAR(got.blue(), want.blue(), 8) << i;
        }
    }
}

} // namespace
} // namespace kv
