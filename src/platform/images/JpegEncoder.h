// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kv::images {

// A progressive, Huffman-optimised JPEG of opaque pixels (Format_RGB32, RGBX8888, RGB888 or Grayscale8) at
// quality 0-100, with the ICC profile in APP2 and the EXIF block in APP1 when given. Nothing on failure.
std::optional<QByteArray> encodeJpeg(const QImage& pixels, int quality, const QByteArray& iccProfile,
                                     const QByteArray& exifBlock);

} // namespace kv::images
