// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {

// The broad kind of a file's content, tested in this order: image, movie (video), audio, archive, PDF, text.
enum class ContentGroup { Image, Movie, Audio, Archive, Pdf, Text, Other };

// The kind of an existing file, from its name and content; none when the file cannot be read.
std::optional<ContentGroup> contentGroupOfFile(const QString& path);

// The content type identifier a file name gives, as the file system's resource value does: "public.png" for
// x.png, "public.svg-image" for x.svg, "com.adobe.raw-image" for x.dng (see isCameraRawType), "public.data" for
// a name this system does not know. The name alone decides; the content is not read.
QString contentTypeForFileName(const QString& fileName);
// The same for an existing file ("public.folder" for a folder, "public.item" for a FIFO, socket or device, which
// are never opened); none when nothing exists at the path. A file
// whose name gives no known type is typed by its content when that is a known image, as desktop file systems
// do for names without an extension.
std::optional<QString> contentTypeOfFile(const QString& path);

// The image type identifier of content by its first bytes (4 KiB are plenty); empty when the bytes are no
// image format this system knows. A PNG named x.jpg is "public.png"; a gzip stream whose first inflated bytes
// open an SVG document is an SVG (an .svgz file under any name).
QString imageTypeOfData(const QByteArray& head);
// The same for a file's content; empty when the file cannot be read or is no known image.
QString imageTypeOfFileContent(const QString& path);

// The name people know an image format by, for messages: "PNG", "JPEG", "HEIC", "HEIF", "AVIF", "WebP",
// "TIFF", "BMP", "ICO", "SVG", "GIF"; the identifier itself for any other.
QString imageFormatName(const QString& typeIdentifier);

// Whether an identifier is that of a camera's raw photo (DNG, NEF, CR2, ARW, ORF, PEF, SRW and the like),
// which no tool here reads: a TIFF reader would take the small preview in front of the photo for the whole file.
bool isCameraRawType(const QString& typeIdentifier);

// Whether an identifier names an image type: the image identifiers above, the camera raw ones, "public.image",
// and MIME names under "image/".
bool conformsToImage(const QString& typeIdentifier);

} // namespace kv
