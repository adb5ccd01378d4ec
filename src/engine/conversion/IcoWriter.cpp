// SPDX-License-Identifier: MIT
#include "engine/conversion/IcoWriter.h"

#include "engine/Errors.h"

#include <QPainter>

#include <algorithm>

#include <array>

namespace kv::ico {

namespace {

// Writes the lowest `bytes` bytes of `value`, least significant first: 22 over four bytes gives
// 0x16, 0, 0, 0.
void appendLittleEndian(QByteArray &out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

// A 48 by 48 image passes; 48 by 32 fails the square test before the list is searched.
bool isIconSize(const QImage &image) {
    static constexpr std::array<int, 6> sides{16, 32, 48, 64, 128, 256};
    return image.width() == image.height() && std::find(sides.begin(), sides.end(), image.width()) != sides.end();
}

QImage resizeForIco(const QImage &image, double width, double height) {
    const int w = int(width), h = int(height);
    // Sizes are cut to whole pixels first, so a width of 0.9 becomes 0 and is refused, as is a
    // null image.
    if (w <= 0 || h <= 0 || image.isNull())
        throw ConversionError(ConversionError::Case::CannotCreateImageDestination);
    QImage canvas(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        throw ConversionError(ConversionError::Case::CannotCreateImageDestination);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode copies each drawn pixel, alpha included, instead of blending it over the
    // transparent fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, width, height), image);
    painter.end();
    return canvas;
}

// The offset of 22 is the 6-byte header plus the single 16-byte entry, so the PNG bytes begin
// right after the entry.
QByteArray icoContainer(const QByteArray &png, int side) {
    QByteArray out;
    out.reserve(22 + png.size());
    appendLittleEndian(out, 0, 2);                               // reserved
    appendLittleEndian(out, 1, 2);                               // icon
    appendLittleEndian(out, 1, 2);                               // one image
    appendLittleEndian(out, side >= 256 ? 0 : quint32(side), 1); // width (256 is written as 0)
    appendLittleEndian(out, side >= 256 ? 0 : quint32(side), 1); // height
    appendLittleEndian(out, 0, 1);                               // palette colours
    appendLittleEndian(out, 0, 1);                               // reserved
    appendLittleEndian(out, 0, 2);                               // colour planes
    appendLittleEndian(out, 32, 2);                              // bits per pixel
    appendLittleEndian(out, quint32(png.size()), 4);
    appendLittleEndian(out, 22, 4); // image data offset
    out.append(png);
    return out;
}

} // namespace kv::ico
