// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace kv::images {

// The pixel size a JPEG file's header declares; nothing when the header cannot be read.
std::optional<QSize> jpegPixelSize(const QByteArray& fileBytes);

// The stored pixels of a whole JPEG file (orientation not applied): grayscale as Format_Grayscale8, colour and
// CMYK as Format_RGBX8888. Nothing for a damaged or truncated file, or one over the decode limits. With
// `atLeast`, the pixels may come at 1/2, 1/4 or 1/8 of the stored size, never smaller than `atLeast`.
std::optional<QImage> decodeJpeg(const QByteArray& fileBytes, QSize atLeast = QSize());

} // namespace kv::images
