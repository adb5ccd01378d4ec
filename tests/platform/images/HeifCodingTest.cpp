// SPDX-License-Identifier: MIT
// A HEIF file whose picture is stored in a coding the installed libheif has no decoder for is refused with that
// reason, not as a damaged header.
#include "ImageFixtures.h"
#include "platform/Localization.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QByteArray big16(quint32 value) {
    QByteArray bytes(2, '\0');
    qToBigEndian(quint16(value), bytes.data());
    return bytes;
}
QByteArray big32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}
QByteArray box(const char *type, const QByteArray &payload) {
    return big32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}
// A box with a version and flags.
QByteArray fullBox(const char *type, int version, const QByteArray &payload) {
    return box(type, char(version) + QByteArray(3, '\0') + payload);
}

// A 2 x 2 HEIF whose one item, the primary, is of `itemType` with `codingProperties` besides its size, and whose
// data is the samples as they are: red, green, blue and white.
QByteArray heifOf(const char *itemType, const QByteArray &codingProperties, int codingPropertyCount) {
    const QByteArray samples("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12);
    const QByteArray ftyp = box("ftyp", QByteArray("mif1") + big32(0) + "mif1" + "miaf");
    const auto meta = [&](quint32 dataAt) {
        const QByteArray hdlr = fullBox("hdlr", 0, big32(0) + "pict" + QByteArray(12, '\0') + '\0');
        const QByteArray pitm = fullBox("pitm", 0, big16(1));
        const QByteArray infe = fullBox("infe", 2, big16(1) + big16(0) + itemType + '\0');
        const QByteArray iinf = fullBox("iinf", 0, big16(1) + infe);
        const QByteArray iloc = fullBox("iloc", 0,
                                        QByteArray("\x44\x00", 2) + big16(1) + big16(1) + big16(0) + big16(1)
                                            + big32(dataAt) + big32(quint32(samples.size())));
        const QByteArray ispe = fullBox("ispe", 0, big32(2) + big32(2));
        QByteArray associations = big16(1) + char(1 + codingPropertyCount) + char(0x01);
        for (int i = 0; i < codingPropertyCount; ++i)
            associations.append(char(0x80 | (2 + i))); // essential: no reader may pass them over
        const QByteArray iprp =
            box("iprp", box("ipco", ispe + codingProperties) + fullBox("ipma", 0, big32(1) + associations));
        return fullBox("meta", 0, hdlr + pitm + iinf + iloc + iprp);
    };
    const quint32 dataAt = quint32(ftyp.size() + meta(0).size() + 8);
    return ftyp + meta(dataAt) + box("mdat", samples);
}

TEST(HeifCoding, CodingsWithoutADecoderHereAreNamedAsTheReason) {
    // Components red, green and blue (types 4, 5, 6), each an 8-bit sample interleaved in one plane.
    const QByteArray cmpd = box("cmpd", big32(3) + big16(4) + big16(5) + big16(6));
    QByteArray components;
    for (int i = 0; i < 3; ++i)
        components += big16(quint32(i)) + char(7) + char(0) + char(0);
    // No profile; the components, then: no subsampling, interleaved by pixel, no blocks, no padding or tiles.
    const QByteArray uncC = fullBox(
        "uncC", 0, QByteArray(4, '\0') + big32(3) + components + QByteArray("\0\x01\0\0", 4) + QByteArray(20, '\0'));
    const QByteArray cmpC = fullBox("cmpC", 0, QByteArray("defl") + char(0));
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"uncompressed", heifOf("unci", cmpd + uncC, 2), L("reason_heif_uncompressed")},
        {"generically compressed", heifOf("unci", cmpd + uncC + cmpC, 3), L("reason_heif_uncompressed")},
        {"VVC", heifOf("vvc1", box("vvcC", QByteArray(8, '\0')), 1),
         L("reason_heif_coding_not_decoded").arg(QStringLiteral("vvc1"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const test::ImageRead read = test::readImage(c.bytes);
        if (read.image) { // a libheif that decodes the coding: then it reads the samples
            EXPECT_EQ(read.image->convertToFormat(QImage::Format_RGB32).pixel(1, 1), qRgb(255, 255, 255));
            continue;
        }
        EXPECT_EQ(read.whyNot, c.reason);
    }
}

} // namespace
