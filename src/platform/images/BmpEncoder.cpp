// SPDX-License-Identifier: MIT
#include "platform/images/BmpEncoder.h"

#include <QtEndian>

#include <cerrno>
#include <vector>

#include <unistd.h>

namespace kv::images {
namespace {

constexpr int fileHeaderBytes = 14;
constexpr int infoHeaderBytes = 40;
// The version 4 header: the 40-byte one, then the channel masks, the colour space and its unused fields.
constexpr int v4HeaderBytes = 108;
constexpr quint32 bitfields = 3;
constexpr quint32 srgbSpace = 0x73524742; // "sRGB"

enum class Pixels { Rgb, Gray, Rgba };

// Everything about the file that follows from the picture's sides and pixel kind; the header
// fields and the place of each row are computed from it.
struct Shape {
    QSize size;
    Pixels pixels = Pixels::Rgb;
    int bytesPerPixel() const { return pixels == Pixels::Gray ? 1 : pixels == Pixels::Rgb ? 3 : 4; }
    // Rows are padded to whole 4-byte words: 5 RGB pixels take 15 bytes, and (15 + 3) / 4 * 4
    // gives 16.
    qint64 rowBytes() const { return (qint64(size.width()) * bytesPerPixel() + 3) / 4 * 4; }
    int infoBytes() const { return pixels == Pixels::Rgba ? v4HeaderBytes : infoHeaderBytes; }
    // The pixels start at 14 + 40 = 54 for RGB and 14 + 108 = 122 for RGBA, and at 14 + 40 + 1024
    // = 1078 for gray, whose 256 four-byte palette entries come first.
    qint64 pixelOffset() const { return fileHeaderBytes + infoBytes() + (pixels == Pixels::Gray ? 256 * 4 : 0); }
    qint64 fileBytes() const { return pixelOffset() + rowBytes() * size.height(); }
};

// The file and information headers, and the gray palette: everything before the pixels.
QByteArray head(const Shape& shape, QSize dotsPerMeter) {
    // The buffer is zero-filled, so every field left unwritten (the reserved words, compression 0
    // for plain rows, the unused colour space fields) reads as 0.
    QByteArray bytes(qsizetype(shape.pixelOffset()), '\0');
    uchar* p = reinterpret_cast<uchar*>(bytes.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian(quint32(shape.fileBytes()), p + 2);
    qToLittleEndian(quint32(shape.pixelOffset()), p + 10);
    qToLittleEndian(quint32(shape.infoBytes()), p + 14);
    qToLittleEndian(qint32(shape.size.width()), p + 18);
    qToLittleEndian(qint32(shape.size.height()), p + 22); // positive: bottom-up, as every reader takes
    qToLittleEndian(quint16(1), p + 26);
    qToLittleEndian(quint16(shape.bytesPerPixel() * 8), p + 28);
    if (shape.pixels == Pixels::Rgba) {
        // Each pixel a little-endian word 0xAARRGGBB (blue, green, red, alpha in memory); alpha not premultiplied.
        qToLittleEndian(bitfields, p + 30);
        // The masks follow the 40-byte header's fields, at offsets 40 to 52 of the info header.
        qToLittleEndian(quint32(0x00FF0000), p + 54);
        qToLittleEndian(quint32(0x0000FF00), p + 58);
        qToLittleEndian(quint32(0x000000FF), p + 62);
        qToLittleEndian(quint32(0xFF000000), p + 66);
        qToLittleEndian(srgbSpace, p + 70);
    }
    qToLittleEndian(quint32(shape.rowBytes() * shape.size.height()), p + 34);
    qToLittleEndian(qint32(dotsPerMeter.width()), p + 38);
    qToLittleEndian(qint32(dotsPerMeter.height()), p + 42);
    if (shape.pixels == Pixels::Gray) {
        qToLittleEndian(quint32(256), p + 46);
        qToLittleEndian(quint32(256), p + 50);
        for (int i = 0; i < 256; ++i) {
            uchar* entry = p + fileHeaderBytes + infoHeaderBytes + i * 4;
            entry[0] = entry[1] = entry[2] = uchar(i);
        }
    }
    return bytes;
}

// One row as stored: blue, green, red (and alpha), padded.
void storeRow(const uchar* row, uchar* out, const Shape& shape) {
    const int width = shape.size.width();
    if (shape.pixels == Pixels::Gray) {
        std::copy_n(row, width, out);
        std::fill(out + width, out + shape.rowBytes(), uchar(0));
        return;
    }
    if (shape.pixels == Pixels::Rgba) { // rows of QRgb words: 0xAARRGGBB
        // At four bytes a pixel, a row is always whole words, so it needs no padding.
        const auto* words = reinterpret_cast<const QRgb*>(row);
        for (int x = 0; x < width; ++x)
            qToLittleEndian(quint32(words[x]), out + 4 * x);
        return;
    }
    for (int x = 0; x < width; ++x, row += 3, out += 3) {
        out[0] = row[2];
        out[1] = row[1];
        out[2] = row[0];
    }
    std::fill(out, out + (shape.rowBytes() - qint64(width) * 3), uchar(0));
}

bool fits(const Shape& shape) {
    // The file size must fit the header's 32-bit field, and a picture with no rows or columns is
    // refused.
    return shape.size.width() > 0 && shape.size.height() > 0 && shape.fileBytes() <= 0xffffffffLL;
}

bool writeAt(int fd, const char* data, qint64 length, qint64 offset) {
    while (length > 0) {
        // pwrite writes at the offset given without moving the file position, so rows can go to
        // any place; a write of 0 bytes counts as a failure, so the loop cannot spin.
        const ssize_t n = ::pwrite(fd, data, size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= n;
        offset += n;
    }
    return true;
}

} // namespace

std::optional<QByteArray> encodeBmp(const QImage& image) {
    Shape shape{image.size()};
    switch (image.format()) {
    case QImage::Format_RGB888: shape.pixels = Pixels::Rgb; break;
    case QImage::Format_Grayscale8: shape.pixels = Pixels::Gray; break;
    case QImage::Format_ARGB32: shape.pixels = Pixels::Rgba; break;
    default: return std::nullopt;
    }
    if (!fits(shape))
        return std::nullopt;
    QByteArray bytes = head(shape, QSize(image.dotsPerMeterX(), image.dotsPerMeterY()));
    // storeRow sets every byte of each row, padding included, so all the bytes added here are
    // written below.
    bytes.resize(qsizetype(shape.fileBytes()));
    uchar* pixels = reinterpret_cast<uchar*>(bytes.data()) + shape.pixelOffset();
    for (int y = 0; y < image.height(); ++y)
        storeRow(image.constScanLine(y), pixels + (image.height() - 1 - y) * shape.rowBytes(), shape);
    return bytes;
}

struct BmpRowWriter::State {
    int fd = -1;
    Shape shape;
    std::vector<uchar> row;
    // Rows handed in so far, the one that failed included; it fixes each row's place and tells
    // finish() whether all of them came.
    int rowsWritten = 0;
    bool failed = false;
};

BmpRowWriter::BmpRowWriter() : m_state(std::make_unique<State>()) {}
BmpRowWriter::~BmpRowWriter() = default;

std::unique_ptr<BmpRowWriter> BmpRowWriter::start(int fd, QSize size, bool gray, QSize dotsPerMeter) {
    const Shape shape{size, gray ? Pixels::Gray : Pixels::Rgb};
    if (fd < 0 || !fits(shape))
        return nullptr;
    std::unique_ptr<BmpRowWriter> writer(new BmpRowWriter);
    State& s = *writer->m_state;
    s.fd = fd;
    s.shape = shape;
    s.row.resize(std::size_t(s.shape.rowBytes()));
    const QByteArray bytes = head(s.shape, dotsPerMeter);
    // The header goes first, at offset 0. On failure the writer is dropped and the descriptor is
    // left to the caller.
    if (!writeAt(fd, bytes.constData(), bytes.size(), 0))
        return nullptr;
    return writer;
}

bool BmpRowWriter::writeRow(const uchar* row) {
    State& s = *m_state;
    // A row beyond the last, or any row after a failure, fails as well and keeps the writer
    // failed.
    if (s.failed || s.rowsWritten >= s.shape.size.height()) {
        s.failed = true;
        return false;
    }
    storeRow(row, s.row.data(), s.shape);
    // Rows given top first fill the file from its end: with a height of 3, the first row lands at
    // pixelOffset + 2 * rowBytes.
    const qint64 at = s.shape.pixelOffset() + (s.shape.size.height() - 1 - s.rowsWritten) * s.shape.rowBytes();
    s.failed = !writeAt(s.fd, reinterpret_cast<const char*>(s.row.data()), s.shape.rowBytes(), at);
    ++s.rowsWritten;
    return !s.failed;
}

bool BmpRowWriter::finish() {
    State& s = *m_state;
    // It only reports the outcome; it neither flushes nor closes the descriptor.
    return !s.failed && s.rowsWritten == s.shape.size.height();
}

} // namespace kv::images
