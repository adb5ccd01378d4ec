// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QtGlobal>

namespace kv {

// From this many pixels on, a picture whose kind allows it is worked on a row at a time rather than decoded
// whole: its decoded pixels would dwarf everything else its job holds.
inline constexpr qint64 rowByRowPixels = 8'000'000;

inline bool worksRowByRow(QSize pixels) {
    return qint64(pixels.width()) * pixels.height() >= rowByRowPixels;
}

} // namespace kv
