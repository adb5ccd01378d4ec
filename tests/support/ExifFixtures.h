// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <map>
#include <string>

namespace kv::test {

// EXIF tags by exiv2 key ("Exif.Image.Orientation") and value text ("6", "48/1 30/1 0/1").
using ExifTags = std::map<std::string, std::string>;

// The file (JPEG, PNG, TIFF, WebP) with these tags written into it by exiv2.
QByteArray withExifTags(const QByteArray& file, const ExifTags& tags);
// The file (JPEG, PNG, TIFF, WebP) with these XMP properties ("Xmp.dc.creator" and its text) and, for the
// formats that hold one (JPEG, PNG), the comment written into it by exiv2.
QByteArray withXmpAndComment(const QByteArray& file, const ExifTags& xmp, const std::string& comment);
// An EXIF block (TIFF structure) holding the tags.
QByteArray exifBlockWith(const ExifTags& tags);
// The tags exiv2 reads from a file, every value as text; empty when none.
ExifTags exifTagsOf(const QByteArray& file);

} // namespace kv::test
