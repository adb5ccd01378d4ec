// SPDX-License-Identifier: MIT
// What a 16-bit CMYK TIFF asks of the decode budget: the decoder reads a band of rows with every sample the page
// stores, extra samples included, so a page of a few bytes that claims many samples a pixel is charged for them
// before anything is allocated.
#include "platform/DecodeBudget.h"
#include "platform/images/ImageSource.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace kv;

namespace {

constexpr quint32 side = 4096;

// A side x side page of 16-bit samples, 4 inks and `extra` unspecified extra samples, in one strip of a short
// Deflate stream (the decoder never gets as far as reading it).
QByteArray inkPageWithExtraSamples(quint16 extra) {
    const QByteArray strip = qCompress(QByteArray(64, '\0')).mid(4); // zlib's stream without Qt's length
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    constexpr quint16 shortType = 3;
    constexpr quint16 longType = 4;
    const quint16 entries = extra > 0 ? 11 : 10;
    const quint32 afterDirectory = 8 + 2 + entries * 12 + 4;
    const quint32 extraKinds = afterDirectory;
    // Two kinds fit in the entry itself; more are stored after the directory.
    const quint32 kindsBytes = extra > 2 ? extra * 2u : 0;
    const quint32 stripAt = afterDirectory + kindsBytes;
    std::vector<Entry> directory{{256, longType, 1, side},
                                 {257, longType, 1, side},
                                 {258, shortType, 1, 16},
                                 {259, shortType, 1, 8}, // Deflate
                                 {262, shortType, 1, 5}, // separated: inks
                                 {273, longType, 1, stripAt},
                                 {277, shortType, 1, quint32(4 + extra)},
                                 {278, longType, 1, side},
                                 {279, longType, 1, quint32(strip.size())},
                                 {284, shortType, 1, 1}};
    if (extra > 0)
        directory.push_back({338, shortType, extra, extra > 2 ? extraKinds : 0});
    QByteArray file("II*\0", 4);
    const auto put16 = [&file](quint16 value) { file.append(reinterpret_cast<const char*>(&value), 2); };
    const auto put32 = [&file](quint32 value) { file.append(reinterpret_cast<const char*>(&value), 4); };
    put32(qToLittleEndian<quint32>(8));
    put16(qToLittleEndian(entries));
    for (const Entry& entry : directory) {
        put16(qToLittleEndian(entry.tag));
        put16(qToLittleEndian(entry.type));
        put32(qToLittleEndian(entry.count));
        // A short stands in the first two bytes of the value field.
        if (entry.type == shortType && entry.count <= 2) {
            put16(qToLittleEndian(quint16(entry.value)));
            put16(0);
        } else {
            put32(qToLittleEndian(entry.value));
        }
    }
    put32(0); // no further page
    file.append(QByteArray(int(kindsBytes), '\0'));
    file.append(strip);
    return file;
}

} // namespace

TEST(DeepCmykTiffBudget, CountsEverySampleThePageStores) {
    const qint64 pixels = qint64(side) * side;
    for (const quint16 extra : {quint16(0), quint16(60)}) {
        SCOPED_TRACE(testing::Message() << extra << " extra samples");
        const std::optional<ImageSource> source = ImageSource::fromData(inkPageWithExtraSamples(extra));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->properties().pixelSize, QSize(side, side));
        // One strip of the whole page: every sample of every pixel, two bytes each, beside the picture made.
        EXPECT_GE(source->decodingBytes(), DecodeBudget::bytesFor(QSize(side, side)) + pixels * (4 + extra) * 2);
    }
}
