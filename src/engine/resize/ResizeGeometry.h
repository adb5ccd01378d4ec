// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ResizeTypes.h"

#include <QRectF>
#include <QSize>
#include <QString>

namespace kv {

// Bound of a typed-in (requested) side, so that no typed-in size can exhaust memory or overflow. Sides derived
// from the source's own size are bounded by the decode limits instead: the source fits them already.
inline constexpr std::int64_t maxOutputSide = 16384;
inline constexpr double maxSizeScale = 100.0;

// The greatest usable scale among `sizes` (the reference the scaled sizes are relative to); 3 when none has
// one. Scales outside (0, maxSizeScale] or not finite are left out: such a size fails on its own.
double largestScale(const QList<ImageSize>& sizes);

// The pixel size of one output from the size's values and the source's dimensions (sw x sh, whole numbers):
// both sides as given; one side with the other from the source's proportions (rounded, at least 1); a scale
// relative to `largest` (truncated, at least 1); otherwise the source's own size. Throws
// ResizeError::InvalidSize when a given side lies outside 1 to maxOutputSide, a computed size outside the
// decode limits, or a scale is not finite or not in (0, maxSizeScale].
QSize targetSize(const ImageSize& size, double sw, double sh, double largest);

// Where a source of sw x sh lands on a canvas of W x H: stretch fills it, fit shows the whole source centred
// (covering the canvas when the canvas has the source's proportions up to rounding: W / aspect or aspect x H
// within a pixel of the other side and within 1% of itself), fill covers the canvas centred (overhanging edges are cropped). A source
// without a positive size fills the canvas whatever the mode.
QRectF placementRect(double sw, double sh, int W, int H, ResizeMode mode);

// Whether a size's name or folder may become part of a path: no "/", NUL or control character, not "." or
// "..". Anything else (spaces included) is used as typed.
bool isSafePathComponent(const QString& name);

// `relative` below `folder`, refused with ResizeError::InvalidSize when the result would leave the folder.
QString pathInside(const QString& folder, const QString& relative);

// The source file's name without its last extension ("photo.large.png" gives "photo.large"; ".png" stays).
QString baseName(const QString& sourcePath);

} // namespace kv
