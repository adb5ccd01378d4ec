// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace kv::test {

// White card with a blue ring and a red square; transparent top-left corner when `transparentCorner`.
QImage flatLogo(bool transparentCorner = false);
// Smooth colour gradients with deterministic noise, as a camera picture has.
QImage noisyPhoto(QSize size);
// Two colours in an ordered (checkerboard-like) dither pattern over a gradient.
QImage ditheredImage(QSize size);

// The SVG drawn at `size` onto a transparent image; a null image when QtSvg cannot parse it.
QImage renderSvg(const QByteArray &svg, QSize size);
// Mean absolute difference per channel (0-255) between two images of one size, alpha included.
double meanDifference(const QImage &a, const QImage &b);

} // namespace kv::test
