// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv {

// The format name shown for an image file: "PNG", "JPEG", "HEIC", "WebP", "TIFF", "BMP", "SVG" or "ICO" when
// the content is one of those, otherwise the file's extension in upper case ("HEIF", "GIF", "JPG" for a
// damaged x.jpg), or empty text. Only reads the file; never fails.
QString detectFormat(const QString& path);

} // namespace kv
