// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv::images {

// What a JPEG's metadata is read from, found by walking the segment markers of its header up to the first scan.
// exiv2 copies everything it has gathered of an ICC profile or a Photoshop block again for each further segment
// of that kind, so a header of countless such segments holds it for minutes; it is handed only `header`.
struct JpegMetadataSegments {
    // A JPEG of the start marker, the first EXIF segment, the first frame header (the pixel size) and the end
    // marker: never larger than two segments, however many the file holds.
    QByteArray header;
    // The ICC profile put together from its chunks in sequence order; empty unless chunks 1 to n are all there,
    // each declares n, and the profile's own size field matches.
    QByteArray iccProfile;
};

// Whether the bytes start as a JPEG does.
bool startsAsJpeg(const QByteArray& head);

// The segments of a JPEG file's bytes; what was found before any damage in the marker sequence.
JpegMetadataSegments jpegMetadataSegments(const QByteArray& fileBytes);
// The same for the file at `path`, reading its header and skipping the segments that are not needed; nothing
// when it cannot be read or does not start as a JPEG.
std::optional<JpegMetadataSegments> jpegMetadataSegments(const QString& path);

} // namespace kv::images
