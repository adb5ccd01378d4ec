// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kv::images {

enum class HeifBrand { Heic, Heif };

// x265, as libheif drives it here, codes a picture less than 32 pixels on a side in blocks of 16 pixels, and then
// refuses more than 4,216 pixels on its other side (found by trying; a test holds the encoder to both). Pictures
// at least 32 pixels on both sides were taken at every size tried, up to 65,535 pixels on a side and 81 million
// pixels.
inline constexpr int heifNarrowSide = 32;
inline constexpr int heifLongestNarrow = 4216;

// An HEVC-coded HEIF file (libheif with x265) of the image at quality 0-100, alpha kept, with the ICC profile and
// the EXIF block when given. The picture's colour description states the primaries and transfer of `cicp` (a
// PNG's cICP chunk, over the values as decoded) when given; otherwise sRGB's, or none where libheif converts the
// pixels itself. A chunk that describes RGB values, as a PNG's must, outranks the profile where the encoder
// codes its primaries: its codes are the file's colour box (nclx), and the profile is left out. Values the
// chunk says are in the narrow range come widened, and go back into it with the box saying so. Other primaries
// (EBU Tech. 3213's) are stated by the profile. HeifBrand::Heif gives the file the general "mif1" major brand
// instead of "heic". The image is let go of once its pixels are copied into libheif's, before the encoding.
std::optional<QByteArray> encodeHeif(QImage image, int quality, HeifBrand brand, const QByteArray& iccProfile,
                                     const QByteArray& exifBlock, const QByteArray& cicp = {});

} // namespace kv::images
