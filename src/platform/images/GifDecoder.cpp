// SPDX-License-Identifier: MIT
#include "platform/images/GifDecoder.h"

#include "platform/images/DecodeLimits.h"
#include "platform/images/GifBlocks.h"
#include "platform/images/GifCanvas.h"

namespace kv::images {

std::optional<GifFacts> probeGif(const QByteArray &fileBytes) {
    const gif::Sequence sequence = gif::readSequence(fileBytes);
    if (sequence.blocks == 0)
        return std::nullopt;
    GifFacts facts;
    facts.size = sequence.canvas;
    facts.hasAlpha = sequence.firstImageMayBeTransparent;
    facts.frameCount = sequence.images;
    return facts;
}

bool gifHoldsNoImage(const QByteArray &fileBytes) {
    constexpr uchar trailer = 0x3B;
    gif::Bytes bytes(fileBytes);
    gif::readScreen(bytes);
    gif::ImageBlock block;
    return !bytes.ranOut() && gif::nextImageBlock(bytes, block) == gif::Next::End && bytes.at() > 0
           && bytes.data()[bytes.at() - 1] == trailer;
}

std::optional<QImage> decodeGif(const QByteArray &fileBytes) {
    const gif::Sequence sequence = gif::readSequence(fileBytes);
    if (sequence.blocks == 0 || !withinDecodeLimits(sequence.canvas))
        return std::nullopt;
    gif::Canvas canvas(sequence.canvas);
    if (canvas.isNull())
        return std::nullopt;
    gif::Bytes bytes(fileBytes);
    const gif::Screen screen = gif::readScreen(bytes);
    gif::ImageBlock block;
    for (int i = 0; i < sequence.firstImageBlocks; ++i) {
        if (gif::nextImageBlock(bytes, block) != gif::Next::Image)
            return std::nullopt;
        // Only the last block is shown: one cleared or restored after it, before that, leaves nothing of its own,
        // and needs no copy of what it covers. Its codes are still followed, as they decide whether the file is
        // whole.
        const bool last = i == sequence.firstImageBlocks - 1;
        const bool undone = !last && (block.disposal == 2 || block.disposal == 3);
        const gif::Codes codes =
            undone ? gif::decodeCodes(bytes, qint64(block.area.width()) * block.area.height(), gif::NoPixels{})
                   : canvas.draw(bytes, block, screen.colours);
        if (codes != gif::Codes::Whole)
            return std::nullopt;
        if (!last && block.disposal == 2)
            canvas.clear(block.area);
    }
    return canvas.take();
}

} // namespace kv::images
