// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kv::images {

// A PNG of 8-bit pixels (grey, RGB, or RGBA when the format has alpha; premultiplied pixels are written
// straight), with the image's colour space as an "iCCP" chunk, its resolution as "pHYs" and its text keys as
// text chunks. Deflate is tuned per image: run-length coding of filtered rows where that is smaller (photos,
// flat art), else ordinary matching (text, repeated patterns). Nothing for other pixel formats (16-bit,
// indexed, 1-bit) or on failure.
std::optional<QByteArray> encodePng8(const QImage& image);

} // namespace kv::images
