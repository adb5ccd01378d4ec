// SPDX-License-Identifier: MIT
// BMPs of every header length and pixel layout writers use read with their true colours; headers no BMP has
// are refused as damaged, whatever their sizes multiply to.
#include "ImageFixtures.h"
#include "platform/Localization.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "support/RareImages.h"

#include <QColorSpace>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace kv;

namespace {

// Stores only the low 16 bits of value, little-endian like every BMP field. The array is never
// grown, so bytes must already reach at + 2.
void put16(QByteArray &bytes, qsizetype at, quint32 value) {
    qToLittleEndian(quint16(value), bytes.data() + at);
}
// Offsets here count from the start of the file, so info-header fields sit 14 bytes past their
// place within that header.
void put32(QByteArray &bytes, qsizetype at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}

// A BMP's headers and pixels, written field by field.
struct Bmp {
    // Length of the info header. 12 selects the core layout, with 16-bit sides and 3-byte palette
    // entries; every other length gets 32-bit sides, and the fields written below depend on how
    // far it reaches.
    quint32 headerBytes = 40;
    int width = 2;
    int height = 2; // negative: rows stored top first
    // Pixels below 8 bits are packed from each byte's most significant bit; 8 bits and up are
    // stored low byte first.
    int bits = 24;
    // Written only when the header is 20 bytes or longer. The tests use 0, the mask codes
    // bitFields and alphaBitFields, and 1 or 2 for run-length coding of 8-bit or 4-bit pixels.
    quint32 compression = 0;
    std::array<quint32, 4> masks{}; // in the header when it is 52 bytes or longer, else after it
    int maskCount = 0;              // masks after a 40-byte header: 3, or 4 with alpha
    // Each entry is written blue, green, red. The count also goes into the colours-used field
    // whenever the header reaches it.
    std::vector<QRgb> palette;
    std::vector<quint32> pixels; // values as stored, top row first, left to right

    // The whole file is built in one zero-filled array, so row padding, reserved fields and each
    // 4-byte palette entry's fourth byte stay 0 without being written.
    QByteArray bytes() const {
        const bool core = headerBytes == 12;
        const int entryBytes = core ? 3 : 4;
        // The palette follows the 14-byte file header, the info header and any masks after it, and
        // the pixels follow the palette. For example, a 40-byte header with four 4-byte entries
        // puts the palette at 54 and the pixels at 70.
        const qsizetype paletteAt = 14 + headerBytes + maskCount * 4;
        const qsizetype pixelsAt = paletteAt + qsizetype(palette.size()) * entryBytes;
        const int rows = std::abs(height);
        // Each row is rounded up to whole 4-byte words. Width 3 at 24 bits is 72 bits, giving (72
        // + 31) / 32 * 4 = 12 bytes; width 3 at 4 bits is 12 bits, giving 4 bytes.
        const qsizetype rowBytes = (qsizetype(width) * bits + 31) / 32 * 4;
        QByteArray file(pixelsAt + rowBytes * rows, '\0');
        file[0] = 'B';
        file[1] = 'M';
        // The file size goes at 2, the pixel offset at 10 and the header length at 14.
        put32(file, 2, quint32(file.size()));
        put32(file, 10, quint32(pixelsAt));
        put32(file, 14, headerBytes);
        // A core header holds 16-bit width, height, planes and bit count at 18, 20, 22 and 24.
        // Longer headers put 32-bit sides at 18 and 22, planes at 26 and the bit count at 28.
        if (core) {
            put16(file, 18, quint32(width));
            // A negative height becomes its two's complement, cut to 16 bits here.
            put16(file, 20, quint32(height));
            put16(file, 22, 1);
            put16(file, 24, quint32(bits));
        } else {
            put32(file, 18, quint32(width));
            put32(file, 22, quint32(height));
            put16(file, 26, 1);
            put16(file, 28, quint32(bits));
            // A 16-byte header ends at file offset 30, so it gets no compression field.
            if (headerBytes >= 20)
                put32(file, 30, compression);
            // The colours-used field sits 32 bytes into the header, so it needs a header of at
            // least 36 bytes.
            if (headerBytes >= 36)
                put32(file, 46, quint32(palette.size()));
            // Mask i lies at 54 + 4i and needs a header of 44 + 4i bytes. A 52-byte header
            // therefore holds red, green and blue, and a 56-byte or longer one also holds alpha.
            for (int i = 0; i < 4 && headerBytes >= quint32(44 + i * 4); ++i)
                put32(file, 54 + i * 4, masks[size_t(i)]);
        }
        // Masks after the header come straight after it and before the palette, which paletteAt
        // already allowed for.
        for (int i = 0; i < maskCount; ++i)
            put32(file, 14 + headerBytes + i * 4, masks[size_t(i)]);
        for (size_t i = 0; i < palette.size(); ++i) {
            char *entry = file.data() + paletteAt + qsizetype(i) * entryBytes;
            entry[0] = char(qBlue(palette[i]));
            entry[1] = char(qGreen(palette[i]));
            entry[2] = char(qRed(palette[i]));
        }
        for (int y = 0; y < rows; ++y) {
            // Pixels are listed top row first. With a positive height the file stores the bottom
            // row first, so y = 0 goes to stored row rows - 1; a negative height keeps y.
            const int stored = height < 0 ? y : rows - 1 - y;
            uchar *row = reinterpret_cast<uchar *>(file.data() + pixelsAt + stored * rowBytes);
            for (int x = 0; x < width; ++x) {
                const quint32 value = pixels[size_t(y * width + x)];
                const qsizetype bit = qsizetype(x) * bits;
                // Pixel x starts at bit x * bits, counted from the most significant bit of its
                // byte. For example, a 4-bit pixel at x = 1 starts at bit 4 and is shifted by 8 -
                // 4 - 4 = 0, into the low nibble of byte 0.
                if (bits < 8)
                    row[bit / 8] |= uchar(value << (8 - bits - bit % 8));
                // At most four bytes are written, so a 64-bit pixel gets only its low 32 bits and
                // its high half stays 0. The `bits >= 8` test keeps packed pixels out of this
                // loop.
                for (int b = 0; b * 8 < std::min(bits, 32) && bits >= 8; ++b) // 64-bit pixels: the low half
                    row[bit / 8 + b] = uchar(value >> (8 * b));
            }
        }
        return file;
    }
};

// Reads through the shared fixture and checks what every case in this file must hold: the source
// names itself a BMP, and the alpha it reports agrees with the decoded image. The read is returned
// whole, so callers can check either the image or whyNot.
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

// The compression codes written for masked pixels. With alphaBitFields, four masks follow a
// 40-byte header instead of three.
constexpr quint32 bitFields = 3;
constexpr quint32 alphaBitFields = 6;
// Palette indices 0 to 3 in the palette cases and in every run-length file below.
const std::vector<QRgb> fourColours = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// Each case gives Bmp's fields in declaration order: header length, width, height, bits,
// compression, masks, mask count, palette, pixels. The cases span core, OS/2 2.x and Windows
// header lengths, and bit depths from 1 to 32.
TEST(BmpReading, EveryLayoutReadsItsTrueColours) {
    // 10-10-10-2: red at its top, blue at a third, alpha 3, 2, 1 and 0 of 3.
    const quint32 r10 = 0x3FF00000, g10 = 0x000FFC00, b10 = 0x000003FF, a2 = 0xC0000000;
    // clang-format off
    const struct {
        const char *name;
        Bmp bmp;
        // For example, 0x4210 in 5-5-5 holds 16 in each 5-bit channel, and 16 of 31 scales to 132
        // of 255. In 10-10-10-2, 0x40000155 has blue 341 of 1023 and alpha 1 of 3, and both become
        // 85.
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
        // The refusal reason is printed, so a case that fails to read shows why.
        ASSERT_TRUE(read.image) << read.whyNot.toStdString();
        const int width = c.bmp.width;
        // A negative height only sets the row order, so the decoded height is its magnitude.
        ASSERT_EQ(read.image->size(), QSize(width, std::abs(c.bmp.height)));
        // Converted to non-premultiplied ARGB32, so the straight expected colours compare directly
        // whatever format the reader produced.
        const QImage straight = read.image->convertToFormat(QImage::Format_ARGB32);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Index i maps to column i % width and row i / width, top row first, in the same order
            // as Bmp::pixels.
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
    // A 56-byte header carries all four masks; the alpha mask is 0, so the picture has no alpha.
    const test::ImageRead read = readBmp(bmp.bytes());
    ASSERT_TRUE(read.image) << read.whyNot.toStdString();
    // 513 of 1023 scaled to 16 bits with rounding: (513 * 65535 + 511) / 1023 = 32864. Passing
    // through 8 bits would land on a multiple of 257 instead.
    EXPECT_EQ(read.image->pixelColor(0, 0).rgba64().red(), quint16((513 * 65535 + 511) / 1023));
    // With no alpha mask, alpha is full.
    EXPECT_EQ(read.image->pixelColor(0, 0).rgba64().alpha(), 65535);
}

// Bit counts and pairings of bit count with compression that are outside the format get the
// damaged-header reason, even when the file holds enough bytes for its rows.
TEST(BmpReading, HeadersNoBmpHasAreDamagedNotCut) {
    const QString damaged = L("reason_damaged_header");
    // Starts from a good 2 by 2, 24-bit file and patches only the bit count at 28 and the
    // compression at 30, so nothing else about the file is wrong.
    const auto withBits = [](int bits, quint32 compression) {
        Bmp bmp{40, 2, 2, 24, 0, {}, 0, {}, {1, 2, 3, 4}};
        QByteArray bytes = bmp.bytes();
        put16(bytes, 28, quint32(bits));
        put32(bytes, 30, compression);
        return bytes;
    };
    // Sides at the format's largest, with a bit count no BMP has: every size made of them overflows 64 bits.
    QByteArray hostile = withBits(65535, 0);
    // Both sides are set to the largest positive 32-bit value. The expected reason is still the
    // damaged header rather than the over-limits one, so the bit count is judged ahead of the
    // sides.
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
             // A good file whose width field is then zeroed; the rows stay as written.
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
        // The reason must be exactly the damaged-header text, not data ending early.
        EXPECT_EQ(read.whyNot, damaged);
    }
}

// These codings are named by the format but not decoded here. Each gets its own reason rather than
// the damaged-header one: one reason for every compression in the table, and another for 64-bit
// pixels.
TEST(BmpReading, CodingsNotReadHereAreNamedAsTheReason) {
    const QString compression = L("reason_bmp_compression_not_read");
    const QString deep = L("reason_bmp_64_bit_not_read");
    const struct {
        const char *name;
        Bmp bmp;
        QString reason;
    } cases[] = {
        {"a JPEG inside", {40, 2, 2, 24, 4, {}, 0, {}, {0, 1, 2, 3}}, compression},
        {"a PNG inside", {124, 2, 2, 24, 5, {}, 0, {}, {0, 1, 2, 3}}, compression},
        {"OS/2 Huffman coding", {64, 2, 2, 1, 3, {}, 0, {}, {0, 1, 1, 0}}, compression},
        {"OS/2 runs of 24-bit pixels", {64, 2, 2, 24, 4, {}, 0, {}, {0, 1, 2, 3}}, compression},
        {"64-bit pixels", {40, 2, 2, 64, 0, {}, 0, {}, {0x2000, 0x1000, 0, 0x0800}}, deep},
        {"64-bit pixels in a 124-byte header", {124, 3, -2, 64, 0, {}, 0, {}, std::vector<quint32>(6, 0x2000)}, deep},
    };
    // The 64-bit files carry only the low halves Bmp writes, and they are refused by the
    // deep-pixel reason all the same.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readBmp(c.bmp.bytes());
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.whyNot, c.reason);
    }
}

// The height field is read as signed. 0x80000000 is -2^31, a top-down height of 2^31, and
// quint32(-70000) is a top-down height of 70000; the reason must report these magnitudes.
TEST(BmpReading, SidesOverTheLimitsAreRefusedWithTheirRealSizeBeforeAnythingIsAllocated) {
    const struct {
        const char *name;
        quint32 width;
        quint32 height;
        qint64 realWidth;
        qint64 realHeight;
    } cases[] = {
        // The most negative height: top-down rows, one more than the largest positive height.
        {"the most negative height", 2, 0x80000000, 2, qint64(1) << 31},
        {"the most negative height on the widest width", 0x7FFFFFFF, 0x80000000, 0x7FFFFFFF, qint64(1) << 31},
        {"a top-down height past the side limit", 2, quint32(-70000), 2, 70000},
        {"the largest width", 0x7FFFFFFF, 2, 0x7FFFFFFF, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the sides are patched, so the file is far too short for its claimed rows. The
        // expected reason is the over-limits one, not data ending early.
        QByteArray bytes = Bmp{40, 2, 2, 32, 0, {}, 0, {}, {1, 2, 3, 4}}.bytes();
        put32(bytes, 18, c.width);
        put32(bytes, 22, c.height);
        const test::ImageRead read = readBmp(bytes);
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.whyNot, ImageSource::overLimitsReason(c.realWidth, c.realHeight));
        // The localised magnitude must appear in the text, for example 2147483648 rather than a
        // negative number.
        EXPECT_TRUE(read.whyNot.contains(QLocale().toString(c.realHeight))) << read.whyNot.toStdString();
    }
}

TEST(BmpReading, AFileCutInsideItsRowsOrHeadersEndsEarly) {
    // 4 by 4 at 24 bits gives rows of 12 bytes, so the whole file is 54 + 48 = 102 bytes.
    const QByteArray whole = Bmp{40, 4, 4, 24, 0, {}, 0, {}, std::vector<quint32>(16, 0x336699)}.bytes();
    // The lengths cut inside the info header, 10 bytes into the rows, and one byte short of the
    // end.
    for (const qsizetype length : {qsizetype(20), qsizetype(54 + 10), whole.size() - 1}) {
        SCOPED_TRACE(length);
        const test::ImageRead read = readBmp(whole.left(length));
        EXPECT_FALSE(read.image);
        EXPECT_EQ(read.whyNot, ImageSource::dataEndsEarlyReason());
    }
}

// Fields of a version 5 header, counted from the start of the file.
constexpr qsizetype colourSpaceTypeAt = 14 + 56;
// The profile offset is counted from the start of the info header, not the file, which is why the
// code below adds 14 to it.
constexpr qsizetype profileOffsetAt = 14 + 112;
constexpr qsizetype profileSizeAt = 14 + 116;

// A 2 x 1 picture whose colours mean something else in a wide-gamut space than in sRGB.
QImage twoPixels() {
    // RGB32 carries no alpha, so the read pixels can be compared exactly.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(200, 100, 50));
    picture.setPixel(1, 0, qRgb(10, 220, 130));
    return picture;
}

// The picture's pixels come as stored, and the profile goes with them as any reader's profile does.
TEST(BmpReading, AnEmbeddedProfileIsKeptWithThePixels) {
    // Both profiles come from QColorSpace, so the expected colour space is rebuilt from the same
    // bytes with fromIccProfile.
    const QByteArray displayP3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QByteArray odd = QColorSpace(QColorSpace::Primaries::ProPhotoRgb, 1.3f).iccProfile();
    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray profile;
    } cases[] = {
        {"Display P3", test::bmpWithProfile(twoPixels(), displayP3), displayP3},
        {"ProPhoto primaries with a gamma of 1.3", test::bmpWithProfile(twoPixels(), odd), odd},
        // A size given larger than the profile (a writer's padding): the profile is as long as it says it is.
        {"padded after the profile", test::bmpWithProfile(twoPixels(), displayP3 + QByteArray(6, '\0')), displayP3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readBmp(c.bytes);
        ASSERT_TRUE(read.image) << read.whyNot.toStdString();
        // The kept profile is exactly the embedded one; in the padded case the trailing zeros are
        // dropped.
        EXPECT_EQ(read.source->properties().iccProfile, c.profile);
        EXPECT_EQ(read.image->colorSpace(), QColorSpace::fromIccProfile(c.profile));
        // The pixels are compared as stored: no conversion into another colour space is applied to
        // them.
        EXPECT_EQ(read.image->pixel(0, 0), qRgb(200, 100, 50));
        EXPECT_EQ(read.image->pixel(1, 0), qRgb(10, 220, 130));
    }
}

// A profile that lies outside the file or whose own header disagrees is left out, and one named by a path is
// never opened: the pixels read all the same.
TEST(BmpReading, AProfileThatCannotBeTakenIsLeftOutAndThePixelsStillRead) {
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QByteArray whole = test::bmpWithProfile(twoPixels(), icc);
    // The real profile's offset, read back so the cases can cut or patch at it.
    const quint32 offset = qFromLittleEndian<quint32>(whole.constData() + profileOffsetAt);
    // Copies the whole file, or its first keep bytes when keep is given, and overwrites 32-bit
    // fields at absolute file offsets.
    const auto patched = [&whole](std::initializer_list<std::pair<qsizetype, quint32>> fields, qsizetype keep = -1) {
        QByteArray bytes = keep < 0 ? whole : whole.left(keep);
        for (const auto &[at, value] : fields)
            put32(bytes, at, value);
        return bytes;
    };
    // Overwrites bytes inside the embedded profile, at an offset into the profile. ICC profiles
    // keep their length at 0 and their signature at 36.
    const auto profileWith = [&](qsizetype at, const QByteArray &replacement) {
        QByteArray bytes = whole;
        bytes.replace(14 + offset + at, replacement.size(), replacement);
        return bytes;
    };
    // A profile named by a path that exists: a file must never lead the reader to it.
    QTemporaryDir folder;
    // The path names a real, valid profile, so a reader that opened it would find one and the
    // empty-profile check would fail.
    const QString profilePath = folder.filePath(QStringLiteral("wide.icc"));
    QFile profileFile(profilePath);
    ASSERT_TRUE(profileFile.open(QIODevice::WriteOnly));
    profileFile.write(icc);
    profileFile.close();
    // Keeps the file up to the profile and puts a NUL-terminated path in its place. The
    // colour-space type becomes LINK, and the size covers the path and its terminator.
    QByteArray linked = whole.left(14 + offset) + QFile::encodeName(profilePath) + '\0';
    put32(linked, colourSpaceTypeAt, 0x4C494E4B); // 'LINK'
    put32(linked, profileSizeAt, quint32(QFile::encodeName(profilePath).size() + 1));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"the file ends before the profile", whole.left(14 + offset)},
        {"the file ends inside the profile", whole.chopped(1)},
        {"an offset past the end", patched({{profileOffsetAt, offset + 4096}})},
        {"an offset and size past 32 bits", patched({{profileOffsetAt, 0xFFFFFF00}, {profileSizeAt, 0x200}})},
        {"a size past the end", patched({{profileSizeAt, quint32(icc.size()) + 1}})},
        {"a size too small for a profile's header", patched({{profileSizeAt, 64}})},
        {"a profile longer than the size given", patched({{profileSizeAt, quint32(icc.size()) - 4}})},
        {"a profile without its signature", profileWith(36, "xxxx")},
        {"a profile that says it is empty", profileWith(0, QByteArray(4, '\0'))},
        {"a profile linked by a file name", linked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case still decodes.
        const test::ImageRead read = readBmp(c.bytes);
        ASSERT_TRUE(read.image) << read.whyNot.toStdString();
        // The profile is left out entirely, both from the source's properties and from the image's
        // colour space.
        EXPECT_TRUE(read.source->properties().iccProfile.isEmpty());
        EXPECT_FALSE(read.image->colorSpace().isValid());
        EXPECT_EQ(read.image->pixel(0, 0), qRgb(200, 100, 50));
        EXPECT_EQ(read.image->pixel(1, 0), qRgb(10, 220, 130));
    }
}

// A run-length BMP of the four colours, its codes as given, rows stored bottom first.
QByteArray runLengthBmp(int width, int height, int bits, const QByteArray &codes) {
    // Uses a 40-byte header and the four-colour palette. Compression is 1 for 8 bits and 2
    // otherwise. The zero pixels only size the template.
    Bmp bmp{40, width, height, bits, quint32(bits == 8 ? 1 : 2), {}, 0, fourColours, {}};
    bmp.pixels.assign(size_t(width * height), 0);
    const QByteArray rows = bmp.bytes();
    // Keeps 14 + 40 + 16 = 70 bytes (both headers and the palette) and appends the codes in place
    // of rows. The size field at 2 still holds the template's length.
    return rows.left(14 + 40 + 4 * 4) + codes;
}

// One walk of the codes judges whether the file is whole and decodes it: a stream whose codes reach past the
// last pixel reads, with or without its closing codes or the padding of its last literal stretch; one that the
// file cuts before is refused as cut, never read in part nor called damaged.
TEST(BmpReading, RunLengthCodesReadWheneverTheyReachTheLastPixel) {
    // The two escapes: 0 0 ends a row and 0 1 ends the bitmap.
    const QByteArray endOfRow("\0\0", 2), endOfBitmap("\0\1", 2);
    // An empty expected list marks a file that must be refused as cut.
    const std::vector<uchar> cut; // the file ends before its last pixel
    // clang-format off
    const struct {
        const char *name;
        int width, height, bits;
        QByteArray codes;
        // For example, in the first case "\2\1" is a run of two 1s. Then "\0\3" opens a literal
        // stretch of three indices 2, 3, 0, followed by one padding byte that keeps the stretch
        // even. That gives 1, 1, 2, 3, 0.
        std::vector<uchar> expected; // indices, top row first
    } cases[] = {
        {"8-bit run and literal stretch, closed", 5, 1, 8,
         QByteArray("\2\1" "\0\3\2\3\0\0", 8) + endOfRow + endOfBitmap, {1, 1, 2, 3, 0}},
        {"without the closing codes", 5, 1, 8, QByteArray("\2\1" "\0\3\2\3\0\0", 8), {1, 1, 2, 3, 0}},
        {"a last literal stretch without its padding", 3, 1, 8, QByteArray("\0\3\1\2\3", 5), {1, 2, 3}},
        {"4-bit alternating run and literal stretch", 7, 1, 4,
         QByteArray("\4\x12" "\0\3\x31\x20", 6) + endOfBitmap, {1, 2, 1, 2, 3, 1, 2}},
        {"4-bit last literal stretch without its padding", 5, 1, 4, QByteArray("\0\5\x12\x31\x20", 5),
         {1, 2, 3, 1, 2}},
        {"a jump past the last pixel, then the file ends", 2, 2, 8, QByteArray("\1\3" "\0\2\1\1", 6),
         {0, 0, 3, 0}},
        {"the bitmap ends early: the rest is index 0", 2, 2, 8, QByteArray("\2\1", 2) + endOfBitmap, {0, 0, 1, 1}},
        {"a run past the row's end stops at it", 2, 1, 8, QByteArray("\5\2", 2) + endOfBitmap, {2, 2}},
        {"cut before the last row", 2, 2, 8, QByteArray("\2\1", 2) + endOfRow, cut},
        {"cut inside a literal stretch", 3, 1, 8, QByteArray("\0\3\1\2", 4), cut},
        {"cut inside a jump", 2, 2, 8, QByteArray("\1\3" "\0\2", 4), cut},
        {"cut inside a code", 2, 1, 8, QByteArray("\1\3\1", 3), cut},
        {"no codes at all", 2, 1, 8, QByteArray(), cut},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = readBmp(runLengthBmp(c.width, c.height, c.bits, c.codes));
        // A cut file yields no image and exactly the data-ends-early reason, never a partial
        // picture or the damaged-header reason.
        if (c.expected.empty()) {
            EXPECT_FALSE(read.image);
            EXPECT_EQ(read.whyNot, ImageSource::dataEndsEarlyReason());
            continue;
        }
        ASSERT_TRUE(read.image) << read.whyNot.toStdString();
        ASSERT_EQ(read.image->size(), QSize(c.width, c.height));
        // Each decoded pixel must be the palette colour of its expected index, read top row first.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(read.image->pixel(int(i) % c.width, int(i) / c.width), fourColours[c.expected[i]])
                << "pixel " << i;
    }
}

} // namespace
