// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <optional>

namespace kv {

// High-quality drawing of a bitmap into a rectangle of a new canvas, for downscales of any ratio: an
// integer box average first (every source pixel counts once) down to about twice the target, then a
// separable Lanczos-3 filter for the rest, in premultiplied alpha so that transparent pixels leave no
// fringes. Edges that cut through a pixel cover it partly; the canvas crops what overhangs.
//
// The canvas is `canvas` pixels, cleared to transparent or filled with `background`, and the source is
// composited over it (source-over). Returns QImage::Format_ARGB32_Premultiplied; a null image when the
// canvas cannot be allocated.
QImage drawScaled(const QImage& source, QSize canvas, const QRectF& target, const std::optional<QColor>& background);

} // namespace kv
