// SPDX-License-Identifier: MIT
// BMPs of every header length and pixel layout writers use read with their true colours; headers no BMP has
// are refused as damaged, whatever their sizes multiply to.
#include "ImageFixtures.h"
#include "platform/Localization.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace kv;

namespace {

void put16(QByteArray &bytes, qsizetype at, quint32 value) {
    qToLittleEndian(quint16(value), bytes.data() + at);
}
void put32(QByteArray &bytes, qsizetype at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

// A BMP's headers and pixels, written field by field.
struct Bmp {
    quint32 headerBytes = 40;
    int width = 2;
    int height = 2; // negative: rows stored top first
    int bits = 24;
    quint32 compression = 0;
    std::array<quint32, 4> masks{}; // in the header when it is 52 bytes or longer, else after it
    int maskCount = 0;              // masks after a 40-byte header: 3, or 4 with alpha
    std::vector<QRgb> palette;
    std::vector<quint32> pixels; // values as stored, top row first, left to right

    QByteArray bytes() const {
        const bool core = headerBytes == 12;
        const int entryBytes = core ? 3 : 4;
        const qsizetype paletteAt = 14 + headerBytes + maskCount * 4;
        const qsizetype pixelsAt = paletteAt + qsizetype(palette.size()) * entryBytes;
        const int rows = std::abs(height);
        const qsizetype rowBytes = (qsizetype(width) * bits + 31) / 32 * 4;
        QByteArray file(pixelsAt + rowBytes * rows, '\0');
        file[0] = 'B';
        file[1] = 'M';
        put32(file, 2, quint32(file.size()));
        put32(file, 10, quint32(pixelsAt));
        put32(file, 14, headerBytes);
        if (core) {
            put16(file, 18, quint32(width));
            put16(file, 20, quint32(height));
            put16(file, 22, 1);
            put16(file, 24, quint32(bits));
        } else {
            put32(file, 18, quint32(width));
            put32(file, 22, quint32(height));
            put16(file, 26, 1);
            put16(file, 28, quint32(bits));
            if (headerBytes >= 20)
                put32(file, 30, compression);
            if (headerBytes >= 36)
                put32(file, 46, quint32(palette.size()));
            for (int i = 0; i < 4 && headerBytes >= quint32(44 + i * 4); ++i)
                put32(file, 54 + i * 4, masks[size_t(i)]);
        }
        for (int i = 0; i < maskCount; ++i)
            put32(file, 14 + headerBytes + i * 4, masks[size_t(i)]);
        for (size_t i = 0; i < palette.size(); ++i) {
            char *entry = file.data() + paletteAt + qsizetype(i) * entryBytes;
            entry[0] = char(qBlue(palette[i]));
            entry[1] = char(qGreen(palette[i]));
            entry[2] = char(qRed(palette[i]));
        }
        for (int y = 0; y < rows; ++y) {
            const int stored = height < 0 ? y : rows - 1 - y;
            uchar *row = reinterpret_cast<uchar *>(file.data() + pixelsAt + stored * rowBytes);
            for (int x = 0; x < width; ++x) {
                const quint32 value = pixels[size_t(y * width + x)];
                const qsizetype bit = qsizetype(x) * bits;
                if (bits < 8)
                    row[bit / 8] |= uchar(value << (8 - bits - bit % 8));
                for (int b = 0; b * 8 < bits && bits >= 8; ++b)
                    row[bit / 8 + b] = uchar(value >> (8 * b));
            }
        }
        return file;
    }
};

test::ImageRead readBmp(const QByteArray &bytes) {
    test::ImageRead read = test::readImage(bytes);
    if (read.source) {
        EXPECT_EQ(read.source->typeIdentifier(), types::bmp);
    }
    if (read.image) {
        EXPECT_EQ(read.source->properties().hasAlpha, read.image->hasAlphaChannel());
    }
    return read;
}

constexpr quint32 bitFields = 3;
constexpr quint32 alphaBitFields = 6;
const std::vector<QRgb> fourColours = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

TEST(BmpReading, EveryLayoutReadsItsTrueColours) {
    // 10-10-10-2: red at its top, blue at a third, alpha 3, 2, 1 and 0 of 3.
    const quint32 r10 = 0x3FF00000, g10 = 0x000FFC00, b10 = 0x000003FF, a2 = 0xC0000000;
    // clang-format off
    const struct {
        const char *name;
        Bmp bmp;
        std::vector<QRgb> expected; // top row first; straight (not premultiplied) colours
    } cases[] = {
        {"16-bit 5-5-5 without masks", {40, 2, 2, 16, 0, {}, 0, {}, {0x7FFF, 0x7C00, 0x4210, 0x0000}},
         {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(132, 132, 132), qRgb(0, 0, 0)}},
        {"16-bit 5-6-5 masks after the header", {40, 2, 2, 16, bitFields, {0xF800, 0x07E0, 0x001F, 0}, 3, {}, {0xFFFF, 0x07E0, 0x001F, 0x8410}},
         {qRgb(255, 255, 255), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(132, 130, 132)}},
        {"16-bit 5-5-5-1 in a 56-byte header", {56, 2, 2, 16, bitFields, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0, {}, {0xFFFF, 0x7FFF, 0x801F, 0x03E0}},
         {qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 0), qRgba(0, 0, 255, 255), qRgba(0, 255, 0, 0)}},
        {"32-bit 10-10-10-2 in a 124-byte header", {124, 2, 2, 32, bitFields, {r10, g10, b10, a2}, 0, {}, {0xFFF00000, 0x800FFC00, 0x40000155, 0x3FFFFFFF}},
         {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 170), qRgba(0, 0, 85, 85), qRgba(255, 255, 255, 0)}},
        {"32-bit RGB masks in a 52-byte header", {52, 2, 2, 32, bitFields, {0x0000FF00, 0x00FF0000, 0xFF000000, 0}, 0, {}, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},
         {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}},
        {"32-bit alpha masks after a 40-byte header", {40, 2, 2, 32, alphaBitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 4, {}, {0x80FF0000, 0xFF00FF00, 0x000000FF, 0xFFFFFFFF}},
         {qRgba(255, 0, 0, 128), qRgba(0, 255, 0, 255), qRgba(0, 0, 255, 0), qRgba(255, 255, 255, 255)}},
        {"32-bit ARGB in a 108-byte header", {108, 2, 2, 32, bitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0, {}, {0x40102030, 0xFF00FF00, 0x00000000, 0xC0FFFFFF}},
         {qRgba(0x10, 0x20, 0x30, 0x40), qRgba(0, 255, 0, 255), qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 0xC0)}},
        {"32-bit without masks ignores its fourth byte", {40, 2, 2, 32, 0, {}, 0, {}, {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x12345678}},
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0x34, 0x56, 0x78)}},
        {"24-bit", {40, 2, 2, 24, 0, {}, 0, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0x102030}},
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0x10, 0x20, 0x30)}},
        {"8-bit palette stored top-down", {40, 2, -2, 8, 0, {}, 0, fourColours, {3, 2, 1, 0}},
         {fourColours[3], fourColours[2], fourColours[1], fourColours[0]}},
        {"4-bit palette", {40, 3, 2, 4, 0, {}, 0, fourColours, {0, 1, 2, 3, 2, 1}},
         {fourColours[0], fourColours[1], fourColours[2], fourColours[3], fourColours[2], fourColours[1]}},
        {"1-bit palette", {40, 3, 2, 1, 0, {}, 0, {qRgb(9, 9, 9), qRgb(200, 100, 50)}, {1, 0, 1, 0, 0, 1}},
         {qRgb(200, 100, 50), qRgb(9, 9, 9), qRgb(200, 100, 50), qRgb(9, 9, 9), qRgb(9, 9, 9), qRgb(200, 100, 50)}},
        {"index past the palette shows black", {40, 2, 1, 8, 0, {}, 0, {qRgb(1, 2, 3)}, {0, 200}},
         {qRgb(1, 2, 3), qRgb(0, 0, 0)}},
        {"OS/2 1.x core header, 3-byte palette entries", {12, 2, 2, 8, 0, {}, 0, fourColours, {0, 1, 2, 3}}, fourColours},
        {"OS/2 2.x 16-byte header, 24-bit", {16, 2, 2, 24, 0, {}, 0, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}}, fourColours},
        {"OS/2 2.x 64-byte header, 8-bit palette", {64, 2, 2, 8, 0, {}, 0, fourColours, {0, 1, 2, 3}}, fourColours},
        {"OS/2 2.x 24-byte header, 4-bit palette", {24, 2, 2, 4, 0, {}, 0, fourColours, {3, 2, 1, 0}},
         {fourColours[3], fourColours[2], fourColours[1], fourColours[0]}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readBmp(c.bmp.bytes());
        ASSERT_TRUE(read.image) << read.whyNot.toStdString();
        const int width = c.bmp.width;
        ASSERT_EQ(read.image->size(), QSize(width, std::abs(c.bmp.height)));
        const QImage straight = read.image->convertToFormat(QImage::Format_ARGB32);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const QRgb got = straight.pixel(int(i) % width, int(i) / width);
            const QRgb want = c.expected[i];
            EXPECT_EQ(qAlpha(got), qAlpha(want)) << "pixel " << i;
            if (qAlpha(want) > 0) { // a transparent pixel's colour is nobody's to see
                EXPECT_EQ(got & 0xFFFFFF, want & 0xFFFFFF) << "pixel " << i;
            }
        }
    }
}

TEST(BmpReading, ChannelsWiderThanEightBitsKeepTheirPrecision) {
    // 10-bit red 513 of 1023 lies between two 8-bit steps.
    const Bmp bmp{56, 1, 1, 32, bitFields, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}, 0, {}, {513u << 20}};
    const test::ImageRead read = readBmp(bmp.bytes());
    ASSERT_TRUE(read.image) << read.whyNot.toStdString();
    EXPECT_EQ(read.image->pixelColor(0, 0).rgba64().red(), quint16((513 * 65535 + 511) / 1023));
    EXPECT_EQ(read.image->pixelColor(0, 0).rgba64().alpha(), 65535);
}

TEST(BmpReading, HeadersNoBmpHasAreDamagedNotCut) {
    const QString damaged = L("reason_damaged_header");
    const auto withBits = [](int bits, quint32 compression) {
        Bmp bmp{40, 2, 2, 24, 0, {}, 0, {}, {1, 2, 3, 4}};
        QByteArray bytes = bmp.bytes();
        put16(bytes, 28, quint32(bits));
        put32(bytes, 30, compression);
        return bytes;
    };
    // Sides at the format's largest, with a bit count no BMP has: every size made of them overflows 64 bits.
    QByteArray hostile = withBits(65535, 0);
    put32(hostile, 18, 0x7FFFFFFF);
    put32(hostile, 22, 0x7FFFFFFF);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"3 bits a pixel", withBits(3, 0)},
        {"0 bits a pixel", withBits(0, 0)},
        {"65535 bits a pixel", withBits(65535, 0)},
        {"65535 bits a pixel on the largest sides", hostile},
        {"8-bit runs of a 24-bit picture", withBits(24, 1)},
        {"masks of a palette picture", withBits(8, bitFields)},
        {"no width",
         [] {
             Bmp bmp{40, 2, 2, 24, 0, {}, 0, {}, {1, 2, 3, 4}};
             QByteArray b = bmp.bytes();
             put32(b, 18, 0);
             return b;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readBmp(c.bytes);
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.whyNot, damaged);
    }
}

TEST(BmpReading, CompressionsNotReadHereAreNamedAsTheReason) {
    const struct {
        const char *name;
        Bmp bmp;
    } cases[] = {
        {"a JPEG inside", {40, 2, 2, 24, 4, {}, 0, {}, {0, 1, 2, 3}}},
        {"a PNG inside", {124, 2, 2, 24, 5, {}, 0, {}, {0, 1, 2, 3}}},
        {"OS/2 Huffman coding", {64, 2, 2, 1, 3, {}, 0, {}, {0, 1, 1, 0}}},
        {"OS/2 runs of 24-bit pixels", {64, 2, 2, 24, 4, {}, 0, {}, {0, 1, 2, 3}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readBmp(c.bmp.bytes());
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.whyNot, L("reason_bmp_compression_not_read"));
    }
}

TEST(BmpReading, SidesOverTheLimitsAreRefusedAsSuchBeforeAnythingIsAllocated) {
    Bmp bmp{40, 2, 2, 32, 0, {}, 0, {}, {1, 2, 3, 4}};
    QByteArray bytes = bmp.bytes();
    put32(bytes, 18, 0x7FFFFFFF);
    put32(bytes, 22, 0x80000000); // the most negative height: top-down rows, as many as int32 holds
    const test::ImageRead read = readBmp(bytes);
    EXPECT_FALSE(read.image);
    EXPECT_EQ(read.whyNot, ImageSource::overLimitsReason(QSize(0x7FFFFFFF, 0x7FFFFFFF)));
}

TEST(BmpReading, AFileCutInsideItsRowsOrHeadersEndsEarly) {
    const QByteArray whole = Bmp{40, 4, 4, 24, 0, {}, 0, {}, std::vector<quint32>(16, 0x336699)}.bytes();
    for (const qsizetype length : {qsizetype(20), qsizetype(54 + 10), whole.size() - 1}) {
        SCOPED_TRACE(length);
        const test::ImageRead read = readBmp(whole.left(length));
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.whyNot, ImageSource::dataEndsEarlyReason());
    }
}

} // namespace
