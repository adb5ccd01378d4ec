// SPDX-License-Identifier: MIT
#include "platform/images/GifImageData.h"

#include "platform/images/GifBlocks.h"

namespace kv::images {

bool gifFirstImageIsWhole(const QByteArray &fileBytes) {
    const int firstImageBlocks = gif::readSequence(fileBytes).firstImageBlocks;
    gif::Bytes bytes(fileBytes);
    gif::readScreen(bytes);
    if (bytes.ranOut())
        return false;
    gif::ImageBlock block;
    bool drawn = false; // a block of the first image is whole
    for (int i = 0;; ++i) {
        switch (gif::nextImageBlock(bytes, block)) {
        case gif::Next::RanOut:
            return drawn; // after a whole block: the file only lacks its trailer
        case gif::Next::End:
            return true; // the trailer, or bytes this walk does not know: the reader judges
        case gif::Next::Image:
            break;
        }
        const qint64 pixels = qint64(block.area.width()) * block.area.height();
        switch (gif::decodeCodes(bytes, pixels, gif::NoPixels{})) {
        case gif::Codes::RanOut:
            return false;
        case gif::Codes::Damaged:
            return true; // damaged, not cut
        case gif::Codes::Whole:
            break;
        }
        drawn = true;
        if (i + 1 >= firstImageBlocks)
            return true; // what follows is shown later: no part of the first image
    }
}

} // namespace kv::images
