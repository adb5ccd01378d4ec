// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace kv::images {

enum class HeifBrand { Heic, Heif };

// An HEVC-coded HEIF file (libheif with x265) of the image at quality 0-100, alpha kept, with the ICC profile and
// the EXIF block when given. HeifBrand::Heif gives the file the general "mif1" major brand instead of "heic".
// The image is let go of once its pixels are copied into libheif's, before the encoding.
std::optional<QByteArray> encodeHeif(QImage image, int quality, HeifBrand brand, const QByteArray& iccProfile,
                                     const QByteArray& exifBlock);

} // namespace kv::images
