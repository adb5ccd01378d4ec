// SPDX-License-Identifier: MIT
#include "platform/images/GifBlocks.h"

namespace kv::images::gif {
namespace {

constexpr int extensionIntroducer = 0x21;
constexpr int imageSeparator = 0x2C;
constexpr int graphicControlLabel = 0xF9;

// A colour table follows when the top bit of `flags` is set; its size is in the low three bits.
ColourTable readColourTable(Bytes &bytes, int flags) {
    ColourTable table;
    if (!(flags & 0x80))
        return table;
    table.at = bytes.at();
    table.entries = 1 << ((flags & 7) + 1);
    bytes.skip(qsizetype(table.entries) * 3);
    return table;
}

} // namespace

Screen readScreen(Bytes &bytes) {
    Screen screen;
    bytes.skip(6); // signature and version
    const int width = bytes.little16();
    const int height = bytes.little16();
    const int flags = bytes.byte();
    bytes.skip(2); // background colour, aspect ratio
    if (bytes.ranOut())
        return screen;
    screen.size = QSize(width, height);
    screen.colours = readColourTable(bytes, flags);
    return screen;
}

Next nextImageBlock(Bytes &bytes, ImageBlock &block) {
    block = ImageBlock();
    while (true) {
        const int introducer = bytes.byte();
        if (introducer < 0)
            return Next::RanOut;
        if (introducer == extensionIntroducer) {
            const int label = bytes.byte();
            if (label != graphicControlLabel) {
                bytes.skipSubBlocks();
            } else {
                // Flags, delay and transparent index in a first sub-block of at least four bytes.
                int length = bytes.byte();
                if (length >= 4) {
                    const int flags = bytes.byte();
                    block.delay = bytes.little16();
                    const int transparent = bytes.byte();
                    block.disposal = (flags >> 2) & 7;
                    block.transparentIndex = flags & 1 ? transparent : -1;
                    bytes.skip(length - 4);
                    length = bytes.byte();
                }
                for (; length > 0; length = bytes.byte())
                    bytes.skip(length);
            }
            if (bytes.ranOut())
                return Next::RanOut;
        } else if (introducer == imageSeparator) {
            const int left = bytes.little16();
            const int top = bytes.little16();
            const int width = bytes.little16();
            const int height = bytes.little16();
            const int flags = bytes.byte();
            if (bytes.ranOut())
                return Next::RanOut;
            block.area = QRect(left, top, width, height);
            block.interlaced = (flags & 0x40) != 0;
            block.localColours = readColourTable(bytes, flags);
            return bytes.ranOut() ? Next::RanOut : Next::Image;
        } else {
            return Next::End; // the trailer, or bytes that begin no block
        }
    }
}

} // namespace kv::images::gif
