// SPDX-License-Identifier: MIT
#include "platform/images/BmpImageData.h"

#include "platform/images/BmpLayout.h"

namespace kv::images {
namespace {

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
    bool headersCut = false;
    const std::optional<BmpLayout> layout = readBmpLayout(fileBytes, &headersCut);
    if (!layout)
        return !headersCut; // headers no BMP has: damaged, not cut
    const qint64 stored = qint64(fileBytes.size()) - qint64(layout->pixelsAt);
    switch (layout->coding) {
    case BmpLayout::Coding::Rgb:
    case BmpLayout::Coding::BitFields:
        // Compared by division: the product of a hostile header's sides and row length overflows.
        return stored >= 0 && layout->rowBytes() <= stored / layout->height;
    case BmpLayout::Coding::RunLength8:
    case BmpLayout::Coding::RunLength4:
        if (stored <= 0)
            return false;
        return runLengthStreamIsWhole(reinterpret_cast<const uchar *>(fileBytes.constData()), layout->pixelsAt,
                                      fileBytes.size(), layout->width, layout->height,
                                      layout->coding == BmpLayout::Coding::RunLength4);
    case BmpLayout::Coding::Other:
        break;
    }
    return true; // JPEG or PNG inside, or a coding not read here: the reader judges
}

} // namespace kv::images
