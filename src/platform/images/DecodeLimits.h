// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QtGlobal>

namespace kv::images {

// Decoding refuses images larger than these before allocating their pixels: a file header can claim any size.
inline constexpr qint64 maxPixelCount = 268'435'456; // 16384 x 16384
inline constexpr qint64 maxSide = 65535;

inline bool withinDecodeLimits(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixelCount;
}

inline bool withinDecodeLimits(QSize size) {
    return withinDecodeLimits(size.width(), size.height());
}

} // namespace kv::images
