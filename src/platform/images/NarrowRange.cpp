// SPDX-License-Identifier: MIT
#include "platform/images/NarrowRange.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kv::images {
namespace {

// Black and white of the narrow range at 8 bits; at 16 bits they are 256 times these.
constexpr int black = 16;
// With black, a span of 219 steps that is stretched to 255.
constexpr int white = 235;

// Built once, on first use; e.g. 16 gives 0, 235 gives 255, 126 gives round(110 × 255 / 219) =
// 128, and 240 clamps to 255.
const std::array<uchar, 256>& wideOf8() {
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> wide{};
        for (int v = 0; v < 256; ++v)
            wide[size_t(v)] = uchar(std::clamp(std::lround((v - black) * 255.0 / (white - black)), 0L, 255L));
        return wide;
    }();
    return table;
}

// Computed per sample rather than tabled; e.g. 4096 gives 0, 60160 gives 65535, and 32128 gives
// round(28032 × 65535 / 56064) = 32768.
quint16 wideOf16(quint16 v) {
    constexpr double black16 = black * 256.0;
    constexpr double span16 = (white - black) * 256.0;
    return quint16(std::clamp(std::lround((v - black16) * 65535.0 / span16), 0L, 65535L));
}

} // namespace

void widenNarrowRange(uchar* samples, qsizetype pixels, int channels, bool sixteenBits) {
    // With four channels the fourth, alpha, is skipped; with one, only the gray sample is changed.
    const int colours = std::min(channels, 3);
    if (sixteenBits) {
        // The bytes are read as native 16-bit words, and `channels` then counts words, not bytes.
        auto* wide = reinterpret_cast<quint16*>(samples);
        for (qsizetype p = 0; p < pixels; ++p, wide += channels)
            for (int c = 0; c < colours; ++c)
                wide[c] = wideOf16(wide[c]);
        return;
    }
    const std::array<uchar, 256>& table = wideOf8();
    for (qsizetype p = 0; p < pixels; ++p, samples += channels)
        for (int c = 0; c < colours; ++c)
            samples[c] = table[samples[c]];
}

void widenNarrowRange(QImage& image) {
    int channels = 0;
    bool sixteenBits = false;
    switch (image.format()) {
    case QImage::Format_Grayscale8: channels = 1; break;
    case QImage::Format_Grayscale16: channels = 1; sixteenBits = true; break;
    case QImage::Format_RGB888: channels = 3; break;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888: channels = 4; break;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBX64: channels = 4; sixteenBits = true; break;
    // Any other format returns untouched.
    default: return;
    }
    // Row by row through scanLine, because rows may carry padding past width × channels samples
    // that must not be treated as pixels.
    for (int y = 0; y < image.height(); ++y)
        widenNarrowRange(image.scanLine(y), image.width(), channels, sixteenBits);
}

} // namespace kv::images
