// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QVariantMap>

#include <optional>

namespace kv {

// The EXIF, TIFF and GPS metadata of an image (all three kept in its EXIF block), as read from one file and
// carried into another. Not the rename tool's ImageMetadata, which is what its name placeholders know of a file.
struct ExifMetadata {
    QVariantMap exif; // key: tag name as exiv2 names it in the group ("DateTimeOriginal"), value: its value
    QVariantMap tiff; // the image's TIFF (IFD0) tags: "Make", "Model", "Orientation", ...
    QVariantMap gps;  // "GPSLatitude", ...
    // The same metadata as a serialised EXIF block (TIFF structure, no "Exif\0\0" header), ready to embed.
    QByteArray exifBlock;

    bool isEmpty() const { return exifBlock.isEmpty() && exif.isEmpty() && tiff.isEmpty() && gps.isEmpty(); }

    // The metadata of a file; empty when it has none or cannot be read.
    static ExifMetadata readFrom(const QString& path);
    static ExifMetadata readFromData(const QByteArray& bytes);
};

} // namespace kv
