// SPDX-License-Identifier: MIT
#include "platform/images/SvgRasterizer.h"

#include "platform/images/SvgDocument.h"

#include "platform/UserFiles.h"

namespace kv {
namespace {

// SVG files are small; one read of the whole file keeps librsvg away from the file system.
QByteArray readDocument(const QString& path) {
    return userfiles::tryRead(path).value_or(QByteArray());
}

} // namespace

std::optional<QSizeF> SvgRasterizer::naturalSize(const QString& path) {
    return images::svgNaturalSize(readDocument(path));
}

std::optional<QImage> SvgRasterizer::render(const QString& path, QSize pixels, SvgRenderBudget* budget) {
    return images::renderSvg(readDocument(path), pixels, budget);
}

} // namespace kv
