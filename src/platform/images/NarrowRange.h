// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace kv::images {

// How a PNG's values are handed out when its cICP chunk says they use the narrow range of video (16 to 235 in
// 8 bits): widened to the full range, which every other way of stating colours assumes, or as stored, for
// outputs that keep the chunk beside them.
enum class NarrowRange { Widened, AsStored };

// Widens narrow-range samples to the full range, clamping those below black and above white: 8-bit samples
// (16 to 235 become 0 to 255) or 16-bit ones (4096 to 60160 become 0 to 65535). Rows of `channels` samples a
// pixel; a fourth one is alpha and stays as it is.
void widenNarrowRange(uchar* samples, qsizetype pixels, int channels, bool sixteenBits);

// The same over a decoded picture: gray, RGB or RGBA of 8 or 16 bits a sample, alpha straight (the layouts
// decodePng gives). Other layouts are left as they are.
void widenNarrowRange(QImage& image);

} // namespace kv::images
