// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/ImageEncoder.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kv::images {

// A single-page TIFF. LZW (with the horizontal predictor) keeps 16-bit samples, grayscale and alpha; JPEG
// compression (quality 0-100) stores 8-bit YCbCr or grayscale and expects opaque pixels. The ICC profile is
// embedded when given. Nothing on failure.
std::optional<QByteArray> encodeTiff(const QImage& image, TiffCompression compression, int quality,
                                     const QByteArray& iccProfile);

} // namespace kv::images
