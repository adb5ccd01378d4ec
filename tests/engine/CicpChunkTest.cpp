// SPDX-License-Identifier: MIT
// A PNG's cICP chunk says what its stored values mean (here BT.2020 primaries with the PQ transfer). Every PNG the
// engine writes over those values as stored says it again, before the palette and the pixels; one whose values
// were turned into other ones does not. Formats that hold no such statement state nothing else instead, and a
// HEIC states it in its own picture's colour description.
#include "engine/Errors.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/conversion/PngChunks.h"
#include "platform/UserFiles.h"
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

#include <array>

using namespace kv;

namespace {

const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");

const QByteArray pq2020("\x09\x10\x00\x01", 4); // BT.2020 primaries, PQ transfer, RGB, full range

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

// Compressed, and converted to PNG and ICO, the picture keeps its cICP chunk wherever its values stay as stored:
// beside a profile, past a text chunk pngquant's reader refuses, and beside a gamma (pngquant would turn the
// values by it: it gets them clean). An icon whose values were turned into sRGB by that gamma says nothing of
// the kind.
TEST_F(CicpChunk, PngsWrittenOverTheValuesAsStoredKeepIt) {
    using Chunks = QList<std::pair<QByteArray, QByteArray>>;
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QByteArray profile = QByteArray("P3\0\0", 4) + qCompress(p3).mid(4); // Qt's length left out
    const struct {
        const char *name;
        Chunks chunks;
        bool iconKeepsValues;
    } cases[] = {
        {"alone", {{"cICP", pq2020}}, true},
        {"beside a profile", {{"cICP", pq2020}, {"iCCP", profile}}, true},
        {"past an empty text chunk", {{"tEXt", {}}, {"cICP", pq2020}}, true},
        {"beside a gamma of 1.0", {{"cICP", pq2020}, {"gAMA", test::gammaChunk(1.0)}}, false},
    };
    const QImage stored = scattered();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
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
                EXPECT_EQ(output.png.mid(chunk - 4, 12), QByteArray("\0\0\0\x04" "cICP", 8) + pq2020);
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

// A HEIC states the chunk's primaries and transfer where it stated sRGB's, opaque or not; one whose chunk
// describes values of another kind (narrow-range) states none. JPEG, WebP and TIFF hold no such statement: the
// values go as stored, with no profile claiming other colours.
TEST_F(CicpChunk, OtherFormatsStateItOrNothingElse) {
    const auto withChunk = [](QByteArray png, const QByteArray &cicp) {
        if (!cicp.isEmpty())
            png.insert(33, png::chunk("cICP", cicp)); // right after the header
        return png;
    };
    const QByteArray narrow("\x09\x10\x00\x00", 4);
    const struct {
        const char *name;
        QByteArray png;
        std::array<int, 3> stated; // primaries, transfer, matrix
    } cases[] = {
        {"no chunk", test::pngOf(scattered()), {1, 13, 6}},
        {"opaque", withChunk(test::pngOf(scattered()), pq2020), {9, 16, 6}},
        {"with alpha", withChunk(test::pngOf(scattered(true)), pq2020), {9, 16, 6}},
        {"narrow range", withChunk(test::pngOf(scattered()), narrow), {2, 2, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = write(QStringLiteral("hdr.png"), c.png);
        const QByteArray heic = userfiles::read(convert(input, ImageFormat::Heic));
        EXPECT_TRUE(statesColours(heic, c.stated[0], c.stated[1], c.stated[2]));
        if (c.stated[0] != 1) {
            EXPECT_FALSE(statesColours(heic, 1, 13, 6));
        }
        for (const ImageFormat target : {ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Tiff}) {
            const std::optional<ImageSource> output = ImageSource::open(convert(input, target));
            ASSERT_TRUE(output);
            EXPECT_TRUE(output->properties().iccProfile.isEmpty()) << rawValue(target).toStdString();
        }
    }
}

} // namespace
