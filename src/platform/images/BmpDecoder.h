// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kv::images {

// The picture of a BMP whose layout readBmpLayout() reads, with every channel at its true value: a mask of any
// width is scaled to the full range (a 5-bit 31 and a 6-bit 63 are both 255), and channels wider than 8 bits keep
// their precision in a 16-bit format. Palette pictures come as Format_Indexed8, others as Format_RGB32 or
// Format_ARGB32 (Format_RGBX64 or Format_RGBA64 when deep). Nothing when the layout is unreadable, the coding
// is not decoded here, or the file ends before its rows do; the caller checks the sides against its limits.
std::optional<QImage> decodeBmp(const QByteArray &fileBytes);

} // namespace kv::images
