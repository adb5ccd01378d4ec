// SPDX-License-Identifier: MIT
// A PNG's cICP chunk says what its stored values mean (BT.2020 primaries with the PQ transfer, say, or Display
// P3). Every PNG the engine writes over those values as stored says it again, before the palette and the pixels;
// one whose values were turned into other ones does not. A HEIC states the same codes. Other formats show the
// colours the codes state where a profile can state them, and take the values as stored where none can.
#include "engine/Errors.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/conversion/PngChunks.h"
#include "engine/conversion/PngRowConversion.h"
#include "engine/jpeg/PngRowsToJpeg.h"
#include "engine/resize/ImageResizeService.h"
#include "engine/resize/StreamedResize.h"
#include "platform/UserFiles.h"
#include "platform/images/CicpColours.h"
#include "platform/images/ImageSource.h"
#include "platform/images/PngReader.h"
#include "platform/images/WebPCoder.h"
#include "support/ImageBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"
#include "support/VisibleChange.h"

#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

using namespace kv;

namespace {

const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");

// Primaries, transfer, matrix (RGB) and full range.
const QByteArray pq2020("\x09\x10\x00\x01", 4);    // BT.2020 primaries, PQ transfer
const QByteArray displayP3("\x0c\x0d\x00\x01", 4); // Display P3 primaries, sRGB curve
const QByteArray bt2020("\x09\x01\x00\x01", 4);    // BT.2020 primaries, BT.709's curve
const QByteArray srgbCodes("\x01\x0d\x00\x01", 4); // sRGB's primaries and curve

// The contents of an iCCP chunk holding this profile.
QByteArray profileChunk(const QByteArray &name, const QColorSpace &space) {
    return name + QByteArray("\0\0", 2) + qCompress(space.iccProfile()).mid(4); // Qt's length left out
}
QByteArray srgbProfileChunk() { return profileChunk("sRGB", QColorSpace(QColorSpace::SRgb)); }
QByteArray displayP3ProfileChunk() { return profileChunk("P3", QColorSpace(QColorSpace::DisplayP3)); }

// A patch of one orange (200, 100, 50 as stored, or `stored`); with alpha, its left column half transparent.
QImage patch(bool alpha = false, QSize size = QSize(64, 64), QColor stored = QColor(200, 100, 50)) {
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    image.fill(stored);
    for (int y = 0; alpha && y < image.height(); ++y)
        image.setPixel(0, y, qRgba(stored.red(), stored.green(), stored.blue(), 128));
    return image;
}

// The same orange in the narrow range of video: 188, 102, 59 widen to 200, 100, 50.
const QColor narrowOrange(188, 102, 59);
QImage narrowPatch(bool alpha = false, QSize size = QSize(64, 64)) {
    return patch(alpha, size, narrowOrange);
}
const QByteArray srgbNarrow("\x01\x0d\x00\x00", 4);      // sRGB's primaries and curve, narrow range
const QByteArray displayP3Narrow("\x0c\x0d\x00\x00", 4); // Display P3, narrow range

// An icon's size in 150 colours, scattered: pngquant keeps them close, in a palette far smaller than the colours
// themselves.
QImage scattered(bool alpha = false) {
    QImage image(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int i = (x * 7 + y * 13) % 150;
            image.setPixel(x, y, qRgba(40 + i, 200 - i, (i * 37) % 256, alpha && x < 8 ? 128 : 255));
        }
    }
    return alpha ? image : image.convertToFormat(QImage::Format_RGB32);
}

// A PNG file with a cICP chunk right after its header, its pixels as Qt writes them (alpha, 16 bits a sample).
QByteArray withCicp(QByteArray png, const QByteArray &cicp) {
    if (!cicp.isEmpty())
        png.insert(33, png::chunk("cICP", cicp));
    return png;
}

// Whether a HEIC's HEVC parameter sets state these colour primaries, transfer and matrix: the three codes follow
// each other in the picture's colour description, at whatever bit it starts.
bool statesColours(const QByteArray &heic, int primaries, int transfer, int matrix) {
    const qsizetype box = heic.indexOf("hvcC") - 4;
    if (box < 0)
        return false;
    const QByteArray bits = heic.mid(box, qFromBigEndian<quint32>(heic.constData() + box));
    const quint32 wanted = quint32(primaries) << 16 | quint32(transfer) << 8 | quint32(matrix);
    quint32 window = 0;
    for (qsizetype bit = 0; bit < bits.size() * 8; ++bit) {
        window = (window << 1 | ((uchar(bits.at(bit / 8)) >> (7 - bit % 8)) & 1)) & 0xFFFFFF;
        if (bit >= 23 && window == wanted)
            return true;
    }
    return false;
}

class CicpChunk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.isValid() && scratch.isValid()); }

    QString write(const QString &name, const QByteArray &bytes) const {
        const QString path = work.filePath(name);
        test::writeFile(path, bytes);
        return path;
    }
    QString convert(const QString &path, ImageFormat target) const {
        const Resources resources({kBuildResources});
        const ImageConversionService service(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                             VtracerService(resources));
        ConversionSettings settings;
        settings.targetFormat = target;
        settings.outputFolder = work.filePath(QStringLiteral("convert"));
        return *service.convert(path, settings).outputPath;
    }
    QString resize(const QString &path, ImageFormat format, int width) const {
        ResizeSettings settings;
        settings.preset = ResizePreset::Custom;
        settings.outputFormat = format;
        settings.outputFolder = work.filePath(QStringLiteral("resize"));
        ImageSize size;
        size.name = QStringLiteral("small");
        size.width = width;
        settings.customSizes = {size};
        const ResizeResult result = ImageResizeService(WebPCoder::shared()).process(path, settings);
        return result.outputPaths && !result.outputPaths->isEmpty() ? result.outputPaths->first() : QString();
    }
    ProcessingResult compress(const QString &path) const {
        const ImageCompressionService service{PngquantService(Resources({kBuildResources}))};
        CompressionSettings settings;
        settings.quality = 80;
        settings.outputFolder = work.filePath(QStringLiteral("compress"));
        return service.compress(path, settings);
    }

    QTemporaryDir work;
    QTemporaryDir scratch;
    const test::ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(scratch.path())};
};

// Compressed, and converted to PNG and ICO, the picture keeps its cICP chunk over its values as stored: beside a
// profile, past a text chunk pngquant's reader refuses, and beside a gamma (pngquant would turn the values by
// it: it gets them clean). The chunk outranks the gamma, so the icon keeps its values as stored as the PNG does;
// one whose chunk says nothing a reader knows lets the gamma decide (below).
TEST_F(CicpChunk, PngsWrittenOverTheValuesAsStoredKeepIt) {
    using Chunks = QList<std::pair<QByteArray, QByteArray>>;
    const QByteArray profile = displayP3ProfileChunk();
    const struct {
        const char *name;
        Chunks chunks;
        bool iconKeepsValues;
    } cases[] = {
        {"alone", {{"cICP", pq2020}}, true},
        {"beside a profile", {{"cICP", pq2020}, {"iCCP", profile}}, true},
        {"past an empty text chunk", {{"tEXt", {}}, {"cICP", pq2020}}, true},
        {"beside a gamma of 1.0", {{"cICP", pq2020}, {"gAMA", test::gammaChunk(1.0)}}, true},
        {"Display P3", {{"cICP", displayP3}}, true},
        {"Display P3 beside a gamma of 1.0", {{"cICP", displayP3}, {"gAMA", test::gammaChunk(1.0)}}, true},
        {"codes unknown here beside a gamma of 1.0",
         {{"cICP", QByteArray("\x01\x28\x00\x01", 4)}, {"gAMA", test::gammaChunk(1.0)}}, false},
    };
    const QImage stored = scattered();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cicp = std::find_if(c.chunks.begin(), c.chunks.end(), [](const auto &chunk) {
            return chunk.first == "cICP";
        });
        ASSERT_NE(cicp, c.chunks.end());
        const QString input = write(QStringLiteral("hdr.png"), test::pngWithChunks(stored, c.chunks));
        const QByteArray icon = userfiles::read(convert(input, ImageFormat::Ico));
        const ProcessingResult compressed = compress(input);
        EXPECT_FALSE(compressed.keptOriginal); // pngquant's file it is
        const struct {
            const char *route;
            QByteArray png;
            bool valuesKept;
        } outputs[] = {
            {"compressed", userfiles::read(*compressed.outputPath), true},
            {"converted to PNG", userfiles::read(convert(input, ImageFormat::Png)), true},
            {"converted to ICO", icon.mid(qFromLittleEndian<quint32>(icon.constData() + 18)), c.iconKeepsValues},
        };
        for (const auto &output : outputs) {
            SCOPED_TRACE(output.route);
            const std::optional<QImage> values = images::decodePng(output.png);
            ASSERT_TRUE(values);
            if (output.valuesKept) {
                const qsizetype chunk = output.png.indexOf("cICP");
                ASSERT_GT(chunk, 0);
                EXPECT_EQ(output.png.mid(chunk - 4, 12), QByteArray("\0\0\0\x04" "cICP", 8) + cicp->second);
                const qsizetype palette = output.png.indexOf("PLTE");
                EXPECT_TRUE(palette < 0 || chunk < palette);
                EXPECT_LT(chunk, output.png.indexOf("IDAT"));
                EXPECT_LE(test::largestDifference(*values, stored), 8); // pngquant's choice of colours at most
            } else {
                EXPECT_FALSE(output.png.contains("cICP"));
                EXPECT_GT(test::largestDifference(*values, stored), 40); // the gamma of 1.0 brightened them
            }
        }
    }
}

// The codes and stored values of a HEIC as libheif reads them: the colour box of its codes (nclx), when it has
// one, and whether it holds a profile.
struct HeifColours {
    bool codesBox = false;
    std::array<int, 4> codes{}; // primaries, transfer, matrix, full range
    bool profile = false;
};

HeifColours heifColoursOf(const QByteArray &heic) {
    HeifColours colours;
    heif_context *context = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    if (heif_context_read_from_memory_without_copy(context, heic.constData(), size_t(heic.size()), nullptr).code
            == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        heif_color_profile_nclx *nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok) {
            colours.codesBox = true;
            colours.codes = {nclx->color_primaries, nclx->transfer_characteristics, nclx->matrix_coefficients,
                             nclx->full_range_flag};
            heif_nclx_color_profile_free(nclx);
        }
        colours.profile = heif_image_handle_get_raw_color_profile_size(handle) > 0;
        heif_image_handle_release(handle);
    }
    heif_context_free(context);
    return colours;
}

// A HEIC states the chunk's codes in a colour box of their own, and in its picture's colour description where it
// stated sRGB's; the chunk outranks a gamma and a profile beside it, which go unsaid. The values go as stored,
// in the narrow range too, which the box states: the reader widens them. A malformed chunk states nothing: the
// picture's description leaves the primaries and transfer unspecified, and there is no box.
TEST_F(CicpChunk, HeicStatesItsCodesInAColourBox) {
    const QImage values = patch();
    const struct {
        const char *name;
        QByteArray png;
        std::optional<std::array<int, 4>> box; // primaries, transfer, matrix, full range
        std::array<int, 3> described;          // primaries, transfer, matrix
    } cases[] = {
        {"no chunk", test::pngOf(values), std::nullopt, {1, 13, 6}},
        {"Display P3", withCicp(test::pngOf(values), displayP3), {{12, 13, 6, 1}}, {12, 13, 6}},
        {"PQ with alpha", withCicp(test::pngOf(patch(true)), pq2020), {{9, 16, 6, 1}}, {9, 16, 6}},
        {"Display P3 beside a gamma", test::pngWithChunks(values, {{"cICP", displayP3}, {"gAMA", test::gammaChunk(1.0)}}),
         {{12, 13, 6, 1}}, {12, 13, 6}},
        {"PQ beside a gamma", test::pngWithChunks(values, {{"cICP", pq2020}, {"gAMA", test::gammaChunk(0.5)}}),
         {{9, 16, 6, 1}}, {9, 16, 6}},
        {"Display P3 beside a profile", test::pngWithChunks(values, {{"cICP", displayP3}, {"iCCP", srgbProfileChunk()}}),
         {{12, 13, 6, 1}}, {12, 13, 6}},
        {"PQ, narrow range", withCicp(test::pngOf(narrowPatch()), QByteArray("\x09\x10\x00\x00", 4)),
         {{9, 16, 6, 0}}, {9, 16, 6}},
        {"narrow range with alpha", withCicp(test::pngOf(narrowPatch(true)), displayP3Narrow), {{12, 13, 6, 0}},
         {12, 13, 6}},
        {"a range neither full nor narrow", withCicp(test::pngOf(values), QByteArray("\x09\x10\x00\x02", 4)),
         std::nullopt, {2, 2, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write(QStringLiteral("picture.png"), c.png);
        const QByteArray heic = userfiles::read(convert(input, ImageFormat::Heic));
        const HeifColours colours = heifColoursOf(heic);
        EXPECT_EQ(colours.codesBox, c.box.has_value());
        if (c.box) {
            EXPECT_EQ(colours.codes, *c.box);
            EXPECT_FALSE(colours.profile);
        }
        EXPECT_TRUE(statesColours(heic, c.described[0], c.described[1], c.described[2]));
        const std::optional<ImageSource> written = ImageSource::fromData(heic);
        ASSERT_TRUE(written);
        const std::optional<QImage> decoded = written->decodeFirstImage();
        ASSERT_TRUE(decoded);
        EXPECT_LE(test::largestDifference(decoded->copy(16, 16, 32, 32), values.copy(16, 16, 32, 32)), 3);
    }
}

// The colour an output shows at its middle: its pixel there turned into sRGB by the profile it states, as a
// viewer turns it (none stated: sRGB already).
std::array<int, 3> shownColour(const QString &path) {
    const std::optional<ImageSource> source = ImageSource::open(path);
    if (!source)
        return {-1, -1, -1};
    std::optional<QImage> image = source->decodeFirstImage();
    if (!image)
        return {-1, -1, -1};
    QImage pixels = image->convertToFormat(QImage::Format_RGB32);
    const QByteArray &profile = source->properties().iccProfile;
    pixels.setColorSpace(profile.isEmpty() ? QColorSpace(QColorSpace::SRgb) : QColorSpace::fromIccProfile(profile));
    pixels.convertToColorSpace(QColorSpace::SRgb);
    const QRgb shown = pixels.pixel(pixels.width() / 2, pixels.height() / 2);
    return {qRed(shown), qGreen(shown), qBlue(shown)};
}

int largestDifference(const std::array<int, 3> &a, const std::array<int, 3> &b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// A PNG whose cICP chunk states colours a profile can state shows them in every other format: the profile made
// from the codes goes with the values where the format holds one (JPEG, TIFF, WebP), the values are turned into
// sRGB where it does not (BMP) and in every resized file. The chunk outranks a gamma and a profile beside it.
// Values of high dynamic range (PQ, HLG) no profile states go as stored, with nothing said of them: the chunk
// outranks a profile or gamma beside it, which would say something else.
TEST_F(CicpChunk, OtherFormatsShowTheColoursItStates) {
    const std::array<int, 3> asStored{200, 100, 50};
    const std::array<int, 3> inDisplayP3{215, 93, 31}; // as sRGB shows them
    const struct {
        const char *name;
        QList<std::pair<QByteArray, QByteArray>> chunks;
        std::array<int, 3> shown;
    } cases[] = {
        {"Display P3", {{"cICP", displayP3}}, inDisplayP3},
        {"BT.2020 with BT.709's curve", {{"cICP", bt2020}}, {246, 94, 50}},
        {"Display P3 beside a profile of sRGB", {{"cICP", displayP3}, {"iCCP", srgbProfileChunk()}}, inDisplayP3},
        {"Display P3 beside a gamma of 1.0", {{"cICP", displayP3}, {"gAMA", test::gammaChunk(1.0)}}, inDisplayP3},
        {"PQ", {{"cICP", pq2020}}, asStored},
        {"PQ beside a profile of Display P3", {{"cICP", pq2020}, {"iCCP", displayP3ProfileChunk()}}, asStored},
        {"HLG beside a gamma of 1.0", {{"cICP", QByteArray("\x09\x12\x00\x01", 4)}, {"gAMA", test::gammaChunk(1.0)}},
         asStored},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write(QStringLiteral("picture.png"), test::pngWithChunks(patch(), c.chunks));
        for (const ImageFormat target : {ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::WebP, ImageFormat::Bmp}) {
            SCOPED_TRACE("converted to " + rawValue(target).toStdString());
            EXPECT_LE(largestDifference(shownColour(convert(input, target)), c.shown), 3);
        }
        for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP}) {
            SCOPED_TRACE("resized to " + rawValue(format).toStdString());
            EXPECT_LE(largestDifference(shownColour(resize(input, format, 32)), c.shown), 3);
        }
    }
}

// Large PNGs go a row at a time to JPEG and TIFF, and are resized a row at a time when in sRGB: the codes decide
// there too, over a profile beside them (of high dynamic range, leaving the values as stored and unsaid), and
// values in the narrow range are widened. Those in Display P3 are resized as a whole picture, and turned into
// sRGB.
TEST_F(CicpChunk, LargePngsShowTheColoursItStatesRowByRow) {
    const struct {
        const char *name;
        QList<std::pair<QByteArray, QByteArray>> chunks;
        std::array<int, 3> shown;
        bool resizedRowByRow;
        QColor stored;
    } cases[] = {
        {"Display P3", {{"cICP", displayP3}}, {215, 93, 31}, false, QColor(200, 100, 50)},
        {"sRGB beside a profile of Display P3", {{"cICP", srgbCodes}, {"iCCP", displayP3ProfileChunk()}},
         {200, 100, 50}, true, QColor(200, 100, 50)},
        {"sRGB, narrow range", {{"cICP", srgbNarrow}}, {200, 100, 50}, true, narrowOrange},
        {"PQ beside a profile of Display P3", {{"cICP", pq2020}, {"iCCP", displayP3ProfileChunk()}}, {200, 100, 50},
         true, QColor(200, 100, 50)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage large = patch(false, QSize(3000, 2700), c.stored); // LargePictures.h
        const QString input = write(QStringLiteral("large.png"), test::pngWithChunks(large, c.chunks));
        ASSERT_TRUE(jpeg::rowByRowPngSize(input));
        ASSERT_TRUE(PngRowConversion::open(input, ImageFormat::Tiff, false));
        EXPECT_EQ(StreamedSource::open(input, {}).has_value(), c.resizedRowByRow);
        for (const ImageFormat target : {ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::Bmp}) {
            SCOPED_TRACE("converted to " + rawValue(target).toStdString());
            EXPECT_LE(largestDifference(shownColour(convert(input, target)), c.shown), 3);
        }
        EXPECT_LE(largestDifference(shownColour(resize(input, ImageFormat::Jpeg, 300)), c.shown), 3);
    }
}

// The PNG an output holds: the file itself, or an icon's one image.
QByteArray pngIn(const QByteArray &file) {
    if (file.startsWith(QByteArray("\0\0\1\0", 4)) && file.size() >= 22)
        return file.mid(qFromLittleEndian<quint32>(file.constData() + 18));
    return file;
}

// The colour an output shows at its middle, in sRGB, as a reader that honours whatever states its colours reads
// it: a PNG's (or an icon's) cICP chunk by our own decoder, which widens the narrow range and takes the chunk
// over the rest; a HEIC's colour box by libheif, which widens its narrow range, with the colours of its codes;
// every other output by its profile, none stated being sRGB.
std::array<int, 3> shownHonouringColours(const QString &path) {
    const QByteArray file = userfiles::read(path);
    const QByteArray png = pngIn(file);
    std::optional<QImage> image;
    if (png.startsWith("\x89PNG")) {
        image = images::decodePng(png);
    } else if (file.mid(4, 4) == "ftyp") {
        const std::optional<ImageSource> source = ImageSource::fromData(file);
        image = source ? source->decodeFirstImage() : std::nullopt;
        const HeifColours colours = heifColoursOf(file);
        const char widened[] = {char(colours.codes[0]), char(colours.codes[1]), 0, 1}; // RGB, widened by libheif
        const QByteArray codes(widened, 4);
        const QByteArray profile = colours.codesBox ? images::iccProfileOfCicp(codes) : source->properties().iccProfile;
        if (image && !profile.isEmpty())
            image->setColorSpace(QColorSpace::fromIccProfile(profile));
    } else {
        return shownColour(path);
    }
    if (!image)
        return {-1, -1, -1};
    if (image->colorSpace().isValid())
        image->convertToColorSpace(QColorSpace::SRgb);
    const QRgb shown = image->pixel(image->width() / 2, image->height() / 2);
    return {qRed(shown), qGreen(shown), qBlue(shown)};
}

// A PNG's values in the narrow range (cICP range byte 0) read alike through every route: widened to the full
// range where the output cannot say so (JPEG, TIFF, WebP, BMP, resized files), stated where it can (a HEIC's
// colour box), and kept as stored with the chunk beside them in a PNG, an icon and a compressed file.
TEST_F(CicpChunk, NarrowRangeReadsAlikeOnEveryRoute) {
    const struct {
        const char *name;
        QByteArray png;
        std::array<int, 3> shown;
    } cases[] = {
        {"sRGB's codes", test::pngWithChunks(narrowPatch(), {{"cICP", srgbNarrow}}), {200, 100, 50}},
        {"Display P3", test::pngWithChunks(narrowPatch(), {{"cICP", displayP3Narrow}}), {215, 93, 31}},
        {"Display P3 with alpha", withCicp(test::pngOf(narrowPatch(true)), displayP3Narrow), {215, 93, 31}},
        {"Display P3 beside a profile of sRGB",
         test::pngWithChunks(narrowPatch(), {{"cICP", displayP3Narrow}, {"iCCP", srgbProfileChunk()}}), {215, 93, 31}},
        {"sRGB's codes beside a gamma of 1.0 (compressed clean)",
         test::pngWithChunks(narrowPatch(), {{"cICP", srgbNarrow}, {"gAMA", test::gammaChunk(1.0)}}), {200, 100, 50}},
        {"16 bits a sample", withCicp(test::pngOf(narrowPatch().convertToFormat(QImage::Format_RGBX64)), srgbNarrow),
         {200, 100, 50}},
    };
    ASSERT_EQ(cases[2].png.at(25), 6); // RGBA
    ASSERT_EQ(cases[5].png.at(24), 16);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write(QStringLiteral("narrow.png"), c.png);
        const struct {
            QString route;
            QString output;
            bool keepsChunk;
        } routes[] = {
            {QStringLiteral("converted to PNG"), convert(input, ImageFormat::Png), true},
            {QStringLiteral("converted to ICO"), convert(input, ImageFormat::Ico), true},
            {QStringLiteral("compressed"), *compress(input).outputPath, true},
            {QStringLiteral("converted to JPEG"), convert(input, ImageFormat::Jpeg), false},
            {QStringLiteral("converted to TIFF"), convert(input, ImageFormat::Tiff), false},
            {QStringLiteral("converted to WebP"), convert(input, ImageFormat::WebP), false},
            {QStringLiteral("converted to BMP"), convert(input, ImageFormat::Bmp), false},
            {QStringLiteral("converted to HEIC"), convert(input, ImageFormat::Heic), false},
            {QStringLiteral("resized to PNG"), resize(input, ImageFormat::Png, 32), false},
            {QStringLiteral("resized to JPEG"), resize(input, ImageFormat::Jpeg, 32), false},
            {QStringLiteral("resized to WebP"), resize(input, ImageFormat::WebP, 32), false},
        };
        for (const auto &r : routes) {
            SCOPED_TRACE(r.route.toStdString());
            EXPECT_LE(largestDifference(shownHonouringColours(r.output), c.shown), 3);
            const QByteArray png = pngIn(userfiles::read(r.output));
            EXPECT_EQ(png.contains("cICP"), r.keepsChunk);
            if (r.keepsChunk) {
                const std::optional<QImage> stored = images::decodePng(png, images::NarrowRange::AsStored);
                ASSERT_TRUE(stored);
                EXPECT_EQ(stored->pixelColor(stored->width() / 2, stored->height() / 2).rgb(), narrowOrange.rgb());
            }
        }
        const HeifColours heic = heifColoursOf(userfiles::read(convert(input, ImageFormat::Heic)));
        EXPECT_TRUE(heic.codesBox);
        EXPECT_EQ(heic.codes[3], 0); // the narrow range, stated
    }
}

// A gray picture in linear light (Display P3's primaries, linear transfer): the icon keeps its values as stored
// with the chunk, as the PNG converted from it does, so a reader that honours the chunk shows both alike, and
// alike to the gray that light is in sRGB (0.5 linear is 188).
TEST_F(CicpChunk, LinearGrayIconsReadAsThePngDoes) {
    QImage gray(64, 64, QImage::Format_Grayscale8);
    gray.fill(128);
    const QString input = write(QStringLiteral("linear.png"),
                                test::pngWithChunks(gray, {{"cICP", QByteArray("\x0c\x08\x00\x01", 4)}}));
    const QString png = convert(input, ImageFormat::Png);
    const QString icon = convert(input, ImageFormat::Ico);
    for (const QString &output : {png, icon}) {
        SCOPED_TRACE(output.toStdString());
        const QByteArray bytes = pngIn(userfiles::read(output));
        EXPECT_TRUE(bytes.contains("cICP"));
        const std::optional<QImage> stored = images::decodePng(bytes, images::NarrowRange::AsStored);
        ASSERT_TRUE(stored);
        EXPECT_EQ(qGray(stored->pixel(32, 32)), 128);
        EXPECT_LE(largestDifference(shownHonouringColours(output), {188, 188, 188}), 2);
    }
}

// Every colour primaries and transfer a chunk can name go into a HEIC. Those the HEVC encoder codes are stated by
// their codes (unspecified ones too); EBU Tech. 3213's primaries (22), newer than it, by the profile made from the
// codes; reserved and unknown ones state nothing, as in a PNG. Each reads as the PNG converted from the same
// picture does.
TEST_F(CicpChunk, HeicTakesEveryCodeAndReadsAsThePng) {
    const struct {
        int primaries;
        int transfer;
        bool codesBox;
        bool profile;
    } cases[] = {
        {1, 13, true, false},   {4, 13, true, false},  {5, 13, true, false},   {6, 13, true, false},
        {7, 13, true, false},   {8, 13, true, false},  {9, 13, true, false},   {11, 13, true, false},
        {12, 13, true, false},  {22, 13, false, true}, {2, 13, true, false},   {0, 13, false, false},
        {3, 13, false, false},  {13, 13, false, false}, {200, 13, false, false}, {1, 7, true, false},
        {9, 16, true, false},   {1, 0, false, false},  {1, 3, false, false},   {1, 40, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.primaries) + "/" + std::to_string(c.transfer));
        const char bytes[] = {char(c.primaries), char(c.transfer), 0, 1};
        const QByteArray codes(bytes, 4);
        const QString input = write(QStringLiteral("codes.png"), test::pngWithChunks(patch(), {{"cICP", codes}}));
        const QString heic = convert(input, ImageFormat::Heic);
        const HeifColours colours = heifColoursOf(userfiles::read(heic));
        EXPECT_EQ(colours.codesBox, c.codesBox);
        EXPECT_EQ(colours.profile, c.profile);
        EXPECT_LE(largestDifference(shownHonouringColours(heic), shownHonouringColours(convert(input, ImageFormat::Png))),
                  3);
    }
}

} // namespace
