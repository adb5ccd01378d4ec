// SPDX-License-Identifier: MIT
#include "platform/images/SvgRasterizer.h"

#include "platform/images/SvgDocument.h"

#include <QFile>

namespace kv {
namespace {

// SVG files are small; one read of the whole file keeps librsvg away from the file system.
QByteArray readDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

std::optional<QSizeF> SvgRasterizer::naturalSize(const QString& path) {
    return images::svgNaturalSize(readDocument(path));
}

std::optional<QImage> SvgRasterizer::render(const QString& path, QSize pixels) {
    return images::renderSvg(readDocument(path), pixels);
}

} // namespace kv
