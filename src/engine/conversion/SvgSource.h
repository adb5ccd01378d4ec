// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

namespace kv {

// Whether a file is an SVG source: its extension is "svg" (any case), or its content type is an SVG type.
// Never fails; a file that cannot be looked up is no SVG unless its extension says so.
bool isSVGFile(const QString &path);

// The SVG drawing rasterised to fit a box of `width` x `height` points (one pixel each) keeping its aspect
// ratio, or filling the box when it declares no usable size; transparent where the drawing leaves pixels
// empty. Each side is at least one pixel. Throws ConversionError CannotReadImage when the file is no readable
// SVG, CannotRenderSvg when it cannot be drawn at that size.
QImage renderSVG(const QString &path, double width, double height);

} // namespace kv
