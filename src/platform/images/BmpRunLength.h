// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/BmpLayout.h"

#include <QByteArray>

namespace kv::images {

// Walks the run-length codes of a 4- or 8-bit BMP (`layout.coding` RunLength4 or RunLength8) from its pixel
// data on: runs and literal stretches move along a row, escapes end a row, end the bitmap or jump ahead. Each
// pixel the codes give inside the picture goes to `pixel(storedRow, x, index)`, rows counted from the first one
// stored; pixels past the row's end are dropped. True once the codes mark their end or reach past the last
// pixel (pixels jumped over count as given), even where the file ends right after; false when the file ends
// before. The one walk both judges whether the file is whole and decodes it, so the two cannot disagree.
template <typename Sink> bool walkRunLengthCodes(const QByteArray &fileBytes, const BmpLayout &layout, Sink &&pixel);

// --- implementation of the template ---

template <typename Sink> bool walkRunLengthCodes(const QByteArray &fileBytes, const BmpLayout &layout, Sink &&pixel) {
    const auto *p = reinterpret_cast<const uchar *>(fileBytes.constData());
    const qsizetype size = fileBytes.size();
    const bool four = layout.coding == BmpLayout::Coding::RunLength4;
    qint64 x = 0;
    qint64 row = 0;
    const auto put = [&](uchar index) {
        if (x < layout.width)
            pixel(row, x, index);
        ++x;
    };
    // Once the codes are past the last pixel, all they could still hold is their end mark.
    const auto lastPixelGiven = [&] { return row >= layout.height || (row == layout.height - 1 && x >= layout.width); };
    qsizetype at = layout.pixelsAt;
    while (row < layout.height) {
        if (at + 2 > size)
            return lastPixelGiven();
        const uchar count = p[at];
        const uchar code = p[at + 1];
        at += 2;
        if (count > 0) { // a run: one index, or two alternating ones in 4-bit pictures
            for (int i = 0; i < count; ++i)
                put(four ? uchar(i % 2 == 0 ? code >> 4 : code & 0x0F) : code);
        } else if (code == 0) { // the end of the row
            x = 0;
            ++row;
        } else if (code == 1) { // the end of the bitmap
            return true;
        } else if (code == 2) { // a jump right and up; the pixels jumped over keep index 0
            if (at + 2 > size)
                return lastPixelGiven();
            x += p[at];
            row += p[at + 1];
            at += 2;
        } else { // `code` pixels given one by one, padded to a whole number of 16-bit words
            const qsizetype bytes = four ? (code + 1) / 2 : code;
            // The padding carries no pixel: a file that ends just before it has given them all.
            if (at + bytes > size)
                return lastPixelGiven();
            for (int i = 0; i < code; ++i)
                put(four ? uchar(i % 2 == 0 ? p[at + i / 2] >> 4 : p[at + i / 2] & 0x0F) : p[at + i]);
            at += (bytes + 1) / 2 * 2;
        }
    }
    return true;
}

} // namespace kv::images
