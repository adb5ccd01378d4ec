// SPDX-License-Identifier: MIT
#include "engine/conversion/IcoWriter.h"
#include "engine/Errors.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// This reads size bytes from at, least significant first, so bytes 34 01 00 00 give 0x134, which
// is 308.
quint32 littleEndian(const QByteArray &bytes, int at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

TEST(IcoWriter, ContainerHeaderAndEntryAreExact) {
    // The data is a PNG signature plus 300 filler bytes, 308 in all. The container must copy it
    // untouched, as the last check shows.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'x');
    // 255 is the largest side a byte holds; 256 must be stored as 0.
    for (int side : {16, 64, 255, 256}) {
        const QByteArray ico = kv::ico::icoContainer(png, side);
        ASSERT_EQ(ico.size(), 22 + png.size());
        const quint8 sideByte = side == 256 ? 0 : quint8(side);
        // The expected 22-byte header for one image carries the side byte twice and a size field
        // equal to the 308-byte PNG, as the read at offset 14 confirms.
        const QByteArray expected = QByteArray::fromHex("000001000100") + QByteArray(2, char(sideByte))
                                    + QByteArray::fromHex("000000002000") + QByteArray::fromHex("34010000")
                                    + QByteArray::fromHex("16000000");
        EXPECT_EQ(ico.left(22).toHex(), expected.toHex()) << side;
        EXPECT_EQ(littleEndian(ico, 14, 4), quint32(png.size()));
        EXPECT_EQ(ico.mid(22), png);
    }
}

TEST(IcoWriter, OnlySquareIconSidesAreKept) {
    const struct {
        int w, h;
        bool kept;
    } cases[] = {{16, 16, true},    {32, 32, true},    {48, 48, true},  {64, 64, true},
                 {128, 128, true},  {256, 256, true},  {24, 24, false}, {100, 100, false},
                 {512, 512, false}, {300, 200, false}, {64, 32, false}, {1, 1, false}};
    // Only the 16, 32, 48, 64, 128 and 256 squares pass. Sides 24, 100, 512 and 1, and any
    // non-square image, are refused.
    for (const auto &c : cases)
        EXPECT_EQ(kv::ico::isIconSize(QImage(c.w, c.h, QImage::Format_ARGB32)), c.kept) << c.w << "x" << c.h;
}

TEST(IcoWriter, ResizeStretchesTheWholeImage) {
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, 150, 200, Qt::red);    // left half red
    p.fillRect(150, 0, 150, 100, Qt::blue); // top right quarter blue; bottom right stays transparent
    p.end();
    // Stretching 300 columns to 256 scales x by 256/300, so the red half ends at column 128. The
    // transparent bottom-right quarter covers x and y from 128 to 255.
    const QImage icon = kv::ico::resizeForIco(image, 256, 256);
    ASSERT_EQ(icon.size(), QSize(256, 256));
    EXPECT_EQ(icon.pixelColor(10, 128), QColor(Qt::red));
    EXPECT_EQ(icon.pixelColor(120, 250), QColor(Qt::red)); // stretched: red reaches almost the middle
    EXPECT_EQ(icon.pixelColor(240, 10), QColor(Qt::blue));
    EXPECT_EQ(icon.pixelColor(240, 250).alpha(), 0);
    // Fractional sizes are truncated: 256.9 by 99.5 gives 256 by 99.
    EXPECT_EQ(kv::ico::resizeForIco(image, 256.9, 99.5).size(), QSize(256, 99));

    try {
        // A zero width must throw rather than return an empty image.
        kv::ico::resizeForIco(image, 0, 256);
        ADD_FAILURE() << "an empty bitmap was made";
    } catch (const kv::ConversionError &error) {
        EXPECT_EQ(error.kind(), kv::ConversionError::Case::CannotCreateImageDestination);
    }
}

} // namespace
