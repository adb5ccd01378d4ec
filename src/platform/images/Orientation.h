// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace kv::images {

// The stored image turned upright for an EXIF orientation (1-8); values outside 1-8 leave it as it is.
QImage applyOrientation(const QImage& stored, int orientation);

// The size an image of `stored` size has once the orientation is applied.
QSize uprightSize(QSize stored, int orientation);

} // namespace kv::images
