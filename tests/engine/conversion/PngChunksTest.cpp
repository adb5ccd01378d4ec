// SPDX-License-Identifier: MIT
#include "engine/conversion/PngChunks.h"
#include "platform/images/PngReader.h"
#include "support/ImageBytes.h"

#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using kv::test::pngOf;

// The walk starts after the 8-byte PNG signature. Each chunk is a 4-byte length, a 4-byte type,
// its data and a 4-byte CRC, so the next chunk starts 12 + length bytes on. For example, IHDR
// (length 13) at offset 8 leads to 33.
QStringList chunkTypes(const QByteArray &png) {
    QStringList types;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        types << QString::fromLatin1(png.mid(at + 4, 4));
        at += 12 + qsizetype(length);
    }
    return types;
}

// The chunks whose stored checksum is not the CRC-32 of their type and data.
QStringList badChecksums(const QByteArray &png) {
    QStringList bad;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // A length running past the end of the buffer would read the CRC out of bounds, so the
        // walk stops and reports that the file was cut short.
        if (length > quint32(png.size() - at - 12))
            return bad << QStringLiteral("(cut short)");
        const auto *typeAndData = reinterpret_cast<const Bytef *>(png.constData() + at + 4);
        // The CRC covers the type and data (4 + length bytes) and is stored right after them.
        if (qFromBigEndian<quint32>(png.constData() + at + 8 + length) != crc32(0, typeAndData, 4 + length))
            bad << QString::fromLatin1(png.mid(at + 4, 4));
        at += 12 + qsizetype(length);
    }
    return bad;
}

TEST(PngChunks, AddsProfileAndExifThatReadersAccept) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    image.setColorSpace(QColorSpace::SRgb);
    const QByteArray plain = pngOf(image);
    // Display P3 differs from the sRGB the image is tagged with, so the colour space read back
    // shows which profile was written.
    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QByteArray exif = QByteArray::fromHex("4d4d002a00000008000101120003000000010001000000000000");

    const auto result = kv::png::withMetadata(plain, exif, profile);
    ASSERT_TRUE(result.has_value());
    const QStringList types = chunkTypes(*result);
    ASSERT_GE(types.size(), 4);
    // The profile and EXIF must come straight after IHDR, ahead of the image data.
    EXPECT_EQ(types.mid(0, 3), (QStringList{"IHDR", "iCCP", "eXIf"}));
    EXPECT_EQ(types.count(QStringLiteral("iCCP")), 1);
    // The image was tagged sRGB, yet the result must carry no sRGB chunk beside the profile.
    EXPECT_FALSE(types.contains(QStringLiteral("sRGB")));
    EXPECT_EQ(types.last(), QStringLiteral("IEND"));
    EXPECT_TRUE(result->contains(exif));
    const QStringList wrong = badChecksums(*result);
    EXPECT_TRUE(wrong.isEmpty()) << "wrong checksum: " << wrong.join(' ').toStdString();

    // Qt keeps an ancillary chunk whose checksum is wrong, so the checksums are checked above.
    QImage back;
    // Reading the file back shows that a reader accepts the added chunks, not only that they are
    // present.
    ASSERT_TRUE(back.loadFromData(*result, "PNG"));
    EXPECT_EQ(back.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    // Adding metadata must leave the pixel values untouched.
    EXPECT_EQ(back.pixelColor(3, 3), image.pixelColor(3, 3));
}

// Another PNG's gamma and chromaticities take the place of the file's own colour chunks; a profile, when there
// is one, takes the place of both.
TEST(PngChunks, ColourChunksOfAnotherPngRestateItsColours) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(149, 90, 40));
    // These are eight x,y values in cHRM's order: white point, then red, green and blue.
    const std::array<double, 8> wide{0.3127, 0.329, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
    const std::optional<kv::images::PngFacts> source = kv::images::pngFacts(kv::test::pngWithChunks(
        image, {{"gAMA", kv::test::gammaChunk(1.0)}, {"cHRM", kv::test::chromaticitiesChunk(wide)}}));
    ASSERT_TRUE(source);
    ASSERT_FALSE(source->colourChunks.isEmpty());
    // This file states its colours its own way, with sRGB and a gamma. Both must be replaced by
    // the source's chunks.
    const QByteArray quantised =
        kv::test::pngWithChunks(image, {{"sRGB", QByteArray(1, '\0')}, {"gAMA", kv::test::gammaChunk(0.45455)}});

    const auto restated = kv::png::withMetadata(quantised, {}, {}, source->colourChunks);
    ASSERT_TRUE(restated.has_value());
    const QStringList types = chunkTypes(*restated);
    EXPECT_EQ(types.mid(0, 3), (QStringList{"IHDR", "gAMA", "cHRM"}));
    // Only one gAMA may remain: the quantised file's own gamma is dropped, not kept next to the
    // source's.
    EXPECT_EQ(types.count(QStringLiteral("gAMA")), 1);
    EXPECT_FALSE(types.contains(QStringLiteral("sRGB")));
    EXPECT_TRUE(badChecksums(*restated).isEmpty());
    const std::optional<QImage> read = kv::images::decodePng(*restated);
    ASSERT_TRUE(read);
    // The reference is a PNG built directly with the source's chunks. The restated file must
    // decode to the same colour space.
    EXPECT_EQ(read->colorSpace(), kv::images::decodePng(kv::test::pngWithChunks(
                                      image, {{"gAMA", kv::test::gammaChunk(1.0)},
                                              {"cHRM", kv::test::chromaticitiesChunk(wide)}}))->colorSpace());
    EXPECT_EQ(read->pixelColor(3, 3), image.pixelColor(3, 3)) << "the values stay as they were";

    const QByteArray profile = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    // A profile outranks the colour chunks: with it, gAMA, cHRM and sRGB are all dropped.
    const auto profiled = kv::png::withMetadata(quantised, {}, profile, source->colourChunks);
    ASSERT_TRUE(profiled.has_value());
    const QStringList profiledTypes = chunkTypes(*profiled);
    EXPECT_EQ(profiledTypes.mid(0, 2), (QStringList{"IHDR", "iCCP"}));
    for (const char* gone : {"gAMA", "cHRM", "sRGB"})
        EXPECT_FALSE(profiledTypes.contains(QLatin1String(gone))) << gone;
}

// A file states its colours by its gamma alone only without an sRGB or profile chunk beside it.
TEST(PngChunks, ColourChunksAreTheGammaStatedAlone) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QByteArray gamma = kv::test::gammaChunk(1.0);
    // The iCCP payload is a name, its terminator, compression method 0, then a zlib stream. mid(4)
    // strips the 4-byte length that qCompress puts in front of the stream.
    const struct {
        const char* name;
        QList<std::pair<QByteArray, QByteArray>> chunks;
        bool alone;
    } cases[] = {
        {"gamma", {{"gAMA", gamma}}, true},
        {"gamma and sRGB", {{"gAMA", gamma}, {"sRGB", QByteArray(1, '\0')}}, false},
        {"gamma and a profile", {{"iCCP", QByteArray("ICC\0\0", 5) + qCompress(QColorSpace(QColorSpace::SRgb).iccProfile()).mid(4)}, {"gAMA", gamma}}, false},
        {"chromaticities without a gamma", {{"cHRM", kv::test::chromaticitiesChunk(kv::test::srgbChromaticities)}}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        const std::optional<kv::images::PngFacts> facts = kv::images::pngFacts(kv::test::pngWithChunks(image, c.chunks));
        ASSERT_TRUE(facts) << c.name;
        // colourChunks holds each chunk as its type followed by its payload, so the gamma appears
        // as "gAMA" plus its four bytes.
        EXPECT_EQ(facts->colourChunks.contains("gAMA" + gamma), c.alone) << c.name;
        EXPECT_EQ(facts->colourChunks.isEmpty(), !c.alone) << c.name;
    }
}

TEST(PngChunks, LeavesThePngAloneWithoutMetadataAndRefusesOtherBytes) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QByteArray plain = pngOf(image);
    // With nothing to add, the bytes come back unchanged.
    EXPECT_EQ(kv::png::withMetadata(plain, {}, {}), plain);
    EXPECT_FALSE(kv::png::withMetadata("GIF89a...", {}, {}).has_value());
    // Dropping the last 6 bytes cuts into the 12-byte IEND chunk, so the file has no complete end.
    EXPECT_FALSE(kv::png::withMetadata(plain.left(plain.size() - 6), {}, {}).has_value()) << "no IEND";
    QByteArray corrupt = plain;
    // Offset 8 + 13 + 12 = 33 skips the signature and IHDR's 12-byte frame plus its 13 data bytes.
    // The new length lands on the second chunk's length field.
    qToBigEndian(quint32(0x7fffffff), corrupt.data() + 8 + 13 + 12); // a chunk length past the end
    EXPECT_FALSE(kv::png::withMetadata(corrupt, {}, {}).has_value());
}

} // namespace
