// SPDX-License-Identifier: MIT
#include "platform/images/GifBlocks.h"

namespace kv::images::gif {
namespace {

constexpr int extensionIntroducer = 0x21;
constexpr int imageSeparator = 0x2C;
constexpr int graphicControlLabel = 0xF9;
constexpr int applicationLabel = 0xFF;

// An application extension's first sub-block names it; these two ask for the images to be played in a loop.
bool isLooping(const Bytes &bytes, int length) {
    if (length != 11 || length > bytes.left())
        return false;
    const QByteArray name(reinterpret_cast<const char *>(bytes.data() + bytes.at()), length);
    return name == "NETSCAPE2.0" || name == "ANIMEXTS1.0";
}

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

Next nextImageBlock(Bytes &bytes, ImageBlock &block, bool *looping) {
    block = ImageBlock();
    while (true) {
        const int introducer = bytes.byte();
        if (introducer < 0)
            return Next::RanOut;
        if (introducer == extensionIntroducer) {
            const int label = bytes.byte();
            if (label == applicationLabel) {
                const int length = bytes.byte();
                if (length > 0) {
                    if (looping && isLooping(bytes, length))
                        *looping = true;
                    bytes.skip(length);
                    bytes.skipSubBlocks();
                }
            } else if (label != graphicControlLabel) {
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

// A zero delay means two things. In a still picture built of tiles, each block is drawn at once on what came
// before, and the picture is all of them. Players, though, play a zero delay in an animation as a short pause:
// each block is an image of its own, and the first is shown alone. A file is taken as an animation when it asks
// to loop, or when a block after a zero delay covers the whole screen opaquely: that block hides all before it,
// so a still picture would never be built that way. Otherwise the writer's delays end the images, and the blocks
// up to the first delay make the first.
Sequence readSequence(const QByteArray &fileBytes) {
    Sequence sequence;
    Bytes bytes(fileBytes);
    const Screen screen = readScreen(bytes);
    if (bytes.ranOut())
        return sequence;
    bool looping = false;
    bool replaced = false; // a block after a zero delay hides everything before it
    int firstDelayed = -1; // the first block with a delay
    int delays = 0;
    bool lastDelayed = false;
    bool firstTransparent = false, firstCovers = false; // the first block
    bool runTransparent = false, runCovers = false;     // the blocks up to the first delay
    ImageBlock block;
    while (nextImageBlock(bytes, block, &looping) == Next::Image) {
        if (sequence.blocks == 0)
            sequence.canvas = screen.size.isEmpty()
                                  ? QSize(block.area.x() + block.area.width(), block.area.y() + block.area.height())
                                  : screen.size;
        const bool covers = block.area.contains(QRect(QPoint(0, 0), sequence.canvas));
        replaced = replaced || (sequence.blocks > 0 && !lastDelayed && covers && block.transparentIndex < 0);
        if (sequence.blocks == 0) {
            firstTransparent = block.transparentIndex >= 0;
            firstCovers = covers;
        }
        if (firstDelayed < 0) {
            runTransparent = runTransparent || block.transparentIndex >= 0;
            runCovers = runCovers || covers;
            if (block.delay > 0)
                firstDelayed = sequence.blocks;
        }
        lastDelayed = block.delay > 0;
        delays += lastDelayed ? 1 : 0;
        ++sequence.blocks;
        bytes.byte(); // the minimum code size
        bytes.skipSubBlocks();
    }
    if (sequence.blocks == 0)
        return sequence;
    if (looping || replaced) {
        sequence.images = sequence.blocks;
        sequence.firstImageBlocks = 1;
        sequence.firstImageMayBeTransparent = firstTransparent || !firstCovers;
    } else {
        sequence.images = delays + (lastDelayed ? 0 : 1);
        sequence.firstImageBlocks = firstDelayed >= 0 ? firstDelayed + 1 : sequence.blocks;
        sequence.firstImageMayBeTransparent = runTransparent || !runCovers;
    }
    return sequence;
}

} // namespace kv::images::gif
