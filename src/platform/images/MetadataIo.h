// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/ExifMetadata.h"

#include <QByteArray>
#include <QSize>

#include <optional>

namespace kv::images {

// What the metadata library finds in a whole file.
struct MetadataReading {
    ExifMetadata metadata;
    QByteArray iccProfile;
    int orientation = 1; // the EXIF/TIFF orientation tag, 1 when absent or out of range
};

// Reads the EXIF, TIFF and GPS tags, the orientation and the ICC profile of a file's bytes; empty parts for
// whatever is missing or unreadable (of a BigTIFF, only its orientation and profile are read). Never throws.
MetadataReading readMetadata(const QByteArray& fileBytes);
// The same for a bare EXIF block (TIFF structure), as HEIF files store it; no ICC profile.
MetadataReading readExifBlock(const QByteArray& exifBlock);

// The metadata as an EXIF block for an output of `pixels` size whose pixels are upright: orientation 1, the
// pixel dimensions updated, the thumbnail of the source and the tags describing its storage layout (strips,
// compression, sample format) left out. Empty when there is nothing to write.
QByteArray uprightExifBlock(const ExifMetadata& metadata, QSize pixels);

// The file with the EXIF block written into it by the metadata library (PNG, TIFF); nothing on failure.
std::optional<QByteArray> withExifBlock(const QByteArray& fileBytes, const QByteArray& exifBlock);

} // namespace kv::images
