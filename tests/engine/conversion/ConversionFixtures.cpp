// SPDX-License-Identifier: MIT
#include "ConversionFixtures.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

namespace kv::test {

namespace {

// These big-endian writers match the "MM" byte-order mark at the start of exifBlock.
void put16(QByteArray &out, quint16 v) {
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}
void put32(QByteArray &out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}
// This writes one 12-byte IFD entry: tag, type, count, then a 4-byte value or offset. With
// shortValue, the 16-bit value fills the first two bytes and two zero bytes pad it, which is where
// a big-endian SHORT stored inline sits.
void entry(QByteArray &out, quint16 tag, quint16 type, quint32 count, quint32 value, bool shortValue = false) {
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    if (shortValue) {
        put16(out, quint16(value));
        put16(out, 0);
    } else {
        put32(out, value);
    }
}

} // namespace

QByteArray exifBlock(int orientation) {
    // This is the TIFF header, with the first IFD at offset 8.
    QByteArray out("MM\0\x2a", 4);
    put32(out, 8);
    put16(out, 3); // IFD0 at 8: Make, Orientation, GPS pointer
    // Offsets count from the block's start. IFD0 takes 2 + 3*12 + 4 = 42 bytes from offset 8, so
    // the 8-byte Make string lands at 50 and the GPS IFD at 58.
    entry(out, 0x010F, 2, 8, 50);
    entry(out, 0x0112, 3, 1, quint32(orientation), true);
    entry(out, 0x8825, 4, 1, 58);
    // There is no next IFD.
    put32(out, 0);
    out.append("TestCam\0", 8); // at 50
    put16(out, 2);              // GPS IFD at 58
    // The first GPS entry is tag 0, with its four bytes held inline.
    put16(out, 0x0000);
    put16(out, 1);
    put32(out, 4);
    out.append("\x02\x03\x00\x00", 4);
    // Tag 1 holds a two-byte ASCII value, "N" and its terminator, padded to four bytes.
    put16(out, 0x0001);
    put16(out, 2);
    put32(out, 2);
    out.append("N\0\0\0", 4);
    put32(out, 0);
    return out;
}

QByteArray encodedAs(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

QByteArray jpegWithExif(const QImage &image, const QByteArray &exif) {
    const QByteArray jpeg = encodedAs(image, "JPEG");
    QByteArray app1("\xFF\xE1", 2);
    // The segment length counts its own two bytes, the six-byte "Exif" header and the block, so a
    // 100-byte block gives 108.
    put16(app1, quint16(2 + 6 + exif.size()));
    app1.append("Exif\0\0", 6);
    app1.append(exif);
    // The APP1 segment goes right after the two-byte start marker, before the encoder's own
    // segments.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray wideSvg() {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
           "<rect x=\"50\" y=\"25\" width=\"100\" height=\"50\" fill=\"#ff0000\"/></svg>\n";
}

QImage twoColourImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter p(&image);
    // For an odd width the right half gets the extra column: width 5 paints 2 red and 3 blue
    // columns. Together the two fills cover every pixel of the uninitialised image.
    p.fillRect(0, 0, width / 2, height, QColor(220, 20, 20));
    p.fillRect(width / 2, 0, width - width / 2, height, QColor(20, 20, 220));
    return image;
}

} // namespace kv::test
