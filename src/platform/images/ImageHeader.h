// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace kv::images {

// What an image file's header says of its first image, read by the same bounded reader as ImageSource:
// recognised by content, no pixels decoded, sizes over the decode limits refused.
struct ImageHeader {
    QSize pixelSize;     // as stored
    int orientation = 1; // EXIF orientation 1-8
};

// Nothing when the file cannot be read or is no image that reader knows.
std::optional<ImageHeader> readImageHeader(const QString& path);

} // namespace kv::images
