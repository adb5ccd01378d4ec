// SPDX-License-Identifier: MIT
#include "platform/images/BmpImageData.h"

#include "platform/images/BmpLayout.h"
#include "platform/images/BmpRunLength.h"

namespace kv::images {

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
        return walkRunLengthCodes(fileBytes, *layout, [](qint64, qint64, uchar) {});
    case BmpLayout::Coding::Linear64:
    case BmpLayout::Coding::Other:
        break;
    }
    return true; // JPEG or PNG inside, or a coding not read here: the reader judges
}

} // namespace kv::images
