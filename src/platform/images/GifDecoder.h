// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace kv::images {

// What a GIF's blocks say of it, read without decoding.
struct GifFacts {
    QSize size;            // the logical screen (the first block's extent when the screen declares no size)
    bool hasAlpha = false; // the first image may leave pixels transparent
    int frameCount = 1;    // images shown one after another (see gif::readSequence)
};
std::optional<GifFacts> probeGif(const QByteArray &fileBytes);

// Whether a GIF is whole yet holds no image: a whole header, perhaps a colour table and extensions, then the
// trailer. A file that ends before its trailer is not: it may have been cut short.
bool gifHoldsNoImage(const QByteArray &fileBytes);

// The first image as a viewer shows it, on a transparent screen: an animation's first block alone, or the blocks of
// a picture up to the first that carries a delay, drawn in turn with their transparency and disposal (see
// gif::readSequence), as Format_ARGB32 (Format_RGB32 when every pixel is opaque). Nothing when a block's data is
// damaged or cut, or when there is no image; the caller checks the size against its limits first.
std::optional<QImage> decodeGif(const QByteArray &fileBytes);

} // namespace kv::images
