// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace kv::images {

// What a HEIF/HEIC/AVIF file says about its primary image.
struct HeifProbe {
    QSize storedSize;     // before rotation and mirroring
    int orientation = 1;  // the file's rotation and mirroring as an EXIF orientation
    bool hasAlpha = false;
    int imageCount = 1;
    QByteArray iccProfile;
    QByteArray exifBlock; // TIFF structure, without the offset HEIF puts before it
};

std::optional<HeifProbe> probeHeif(const QByteArray& fileBytes);

// The primary image, upright (the file's rotation and mirroring applied once by the decoder), 8-bit files as
// Format_RGB888 / Format_RGBA8888, deeper ones as Format_RGBX64 / Format_RGBA64. Nothing on any failure or when
// the image is over the decode limits. With `atLeast`, a thumbnail the file stores may come instead, when it
// is the same picture and no smaller than `atLeast` upright pixels on either side.
std::optional<QImage> decodeHeif(const QByteArray& fileBytes, QSize atLeast = QSize());

} // namespace kv::images
