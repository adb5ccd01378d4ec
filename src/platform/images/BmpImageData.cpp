// SPDX-License-Identifier: MIT
#include "platform/images/BmpImageData.h"

#include <QtEndian>

#include <cstdlib>

namespace kv::images {
namespace {

enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// Walks a run-length stream from `at`: runs and literal stretches move along a row, escapes end a row, end the
// bitmap or jump ahead. Whole once the stream marks its end or its codes reach past the last pixel; not when
// the file ends first.
bool runLengthStreamIsWhole(const uchar *p, qsizetype at, qsizetype size, qint64 width, qint64 height, bool fourBit) {
    qint64 x = 0;
    qint64 row = 0; // counted from the first row stored
    const auto lastRowFilled = [&] { return row >= height || (row == height - 1 && x >= width); };
    while (at + 2 <= size) {
        const uchar count = p[at];
        const uchar code = p[at + 1];
        at += 2;
        if (count > 0) {
            x += count;
        } else if (code == 0) { // end of the row
            x = 0;
            ++row;
        } else if (code == 1) { // end of the bitmap
            return true;
        } else if (code == 2) { // a jump right and up
            if (at + 2 > size)
                return lastRowFilled();
            x += p[at];
            row += p[at + 1];
            at += 2;
        } else { // `code` pixels given one by one, padded to a whole number of 16-bit words
            const qsizetype bytes = fourBit ? (code + 1) / 2 : code;
            at += (bytes + 1) / 2 * 2;
            if (at > size)
                return lastRowFilled();
            x += code;
        }
        if (row >= height)
            return true;
    }
    return lastRowFilled();
}

} // namespace

bool bmpPixelsAreWhole(const QByteArray &fileBytes) {
    if (fileBytes.size() < 26)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(fileBytes.constData());
    const qsizetype size = fileBytes.size();
    const quint32 dataOffset = qFromLittleEndian<quint32>(p + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(p + 14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitsPerPixel = 0;
    quint32 compression = Rgb;
    if (headerSize == 12) { // OS/2 header: 16-bit sizes, never compressed
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        bitsPerPixel = qFromLittleEndian<quint16>(p + 24);
    } else {
        if (size < 34)
            return false;
        width = qFromLittleEndian<qint32>(p + 18);
        height = std::llabs(qFromLittleEndian<qint32>(p + 22));
        bitsPerPixel = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
    }
    if (width <= 0 || height <= 0)
        return true;
    switch (compression) {
    case Rgb:
    case BitFields:
    case AlphaBitFields: {
        const qint64 rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
        return qint64(dataOffset) + rowBytes * height <= size;
    }
    case Rle8:
    case Rle4:
        if (qint64(dataOffset) >= size)
            return false;
        return runLengthStreamIsWhole(p, dataOffset, size, width, height, compression == Rle4);
    default:
        return true; // JPEG or PNG inside, or unknown: the reader judges
    }
}

} // namespace kv::images
