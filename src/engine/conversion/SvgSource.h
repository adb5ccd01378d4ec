// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

namespace kv {

// Whether a file is an SVG source: its extension is "svg" (any case), or its content type is an SVG type.
// Never fails; a file that cannot be looked up is no SVG unless its extension says so.
bool isSVGFile(const QString &path);

// The SVG drawing rasterised into the box of `width` x `height` points (one pixel each) fitted to its aspect
// ratio, or the whole box when it declares no usable size: a bitmap of the fitted sides with their fractions cut
// off (at least one pixel each), the whole drawing drawn over all of it; transparent where the drawing leaves
// pixels empty. The document is parsed once, under the decode budget. Throws ConversionError CannotReadImage
// when the file is no readable SVG, CannotRenderSvg when it cannot be drawn at that size (with librsvg's reason
// when librsvg refused the drawing).
QImage renderSVG(const QString &path, double width, double height);

} // namespace kv
