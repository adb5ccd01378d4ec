// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

namespace kv::ico {

// Square images of 16, 32, 48, 64, 128 or 256 pixels go into an icon as they are; all others are stretched
// to 256 by 256.
bool isIconSize(const QImage &image);

// The whole image stretched to fill w by h pixels (fractions cut off; the aspect ratio is not kept), with
// smooth scaling, as premultiplied RGBA. Throws ConversionError CannotCreateImageDestination when no such
// bitmap can be made.
QImage resizeForIco(const QImage &image, double width, double height);

// An ICO file holding one PNG icon image of `side` pixels: a 6-byte header, one 16-byte directory entry
// (side 256 written as 0, 32 bits per pixel, the PNG's length, offset 22), then the PNG bytes.
QByteArray icoContainer(const QByteArray &png, int side);

} // namespace kv::ico
