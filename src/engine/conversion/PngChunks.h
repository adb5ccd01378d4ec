// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <optional>

namespace kv::png {

// Adds metadata to a finished PNG file right after its header chunk: an "eXIf" chunk with `exifBlock` (TIFF
// structure) and an "iCCP" chunk with `iccProfile`, each when not empty. Chunks they supersede (an older
// eXIf; iCCP, sRGB, gAMA and cHRM when a profile is added) are dropped. Nothing when the bytes are no PNG.
std::optional<QByteArray> withMetadata(const QByteArray &pngFile, const QByteArray &exifBlock,
                                       const QByteArray &iccProfile);

} // namespace kv::png
