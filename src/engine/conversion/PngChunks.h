// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <optional>

namespace kv::png {

// A whole chunk: length, type (four letters), data and checksum.
QByteArray chunk(const char *type, const QByteArray &data);

// Adds metadata to a finished PNG file right after its header chunk: a "cICP" chunk with `cicp` (its four
// bytes, another PNG's statement of what values as stored mean), an "eXIf" chunk with `exifBlock` (TIFF
// structure) and an "iCCP" chunk with `iccProfile`, each when not empty. Without a profile, `colourChunks`
// (whole gAMA and cHRM chunks, another PNG's way of stating its colours) go in when not empty. Chunks they
// supersede (an older cICP or eXIf; iCCP, sRGB, gAMA and cHRM when a profile or colour chunks are added) are
// dropped. Nothing when the bytes are no PNG.
std::optional<QByteArray> withMetadata(const QByteArray &pngFile, const QByteArray &exifBlock,
                                       const QByteArray &iccProfile, const QByteArray &colourChunks = {},
                                       const QByteArray &cicp = {});

// The colour chunks for pixels whose gamma a quantiser has already turned into 1/2.2, as pngquant does for a
// file with a gAMA chunk: `colourChunks`' cHRM chunk after a gAMA of 1/2.2. Empty without a cHRM chunk, when
// the pixels need no statement (sRGB's primaries with that gamma read as sRGB).
QByteArray colourChunksAtGamma22(const QByteArray &colourChunks);

} // namespace kv::png
