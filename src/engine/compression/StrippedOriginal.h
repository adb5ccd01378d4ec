// SPDX-License-Identifier: MIT
#pragma once

#include "engine/compression/FilePieces.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {

namespace userfiles {
class OpenFile;
}

// The copy of an original that compress keeps when no compressed file is smaller: the original's picture data
// byte for byte, never coded again, without what a compressed file does not carry either (EXIF with its GPS
// position, XMP, comments and text, other programs' private data, pictures appended behind the picture). Its
// colour profile stays, and it still shows upright: an orientation that lay in the metadata stays on its own.
// JPEG, PNG and WebP lose those parts; TIFF and HEIF keep their layout and have them overwritten. Nothing when
// nothing is to go (BMP holds no such metadata). `orientation` is the EXIF orientation the image reader applies
// to the file, needed where it may lie in text that goes (PNG, WebP); a JPEG's is found in its own segments.
// Throws CompressionError FailedToFinalize when the file's structure cannot be followed, PlatformError when it
// cannot be read.
std::optional<FilePieces> strippedOriginal(userfiles::OpenFile& file, const QString& typeIdentifier, int orientation);

// An EXIF block (TIFF structure) holding the orientation alone; empty for 1, the picture upright as stored.
QByteArray orientationOnlyExif(int orientation);

} // namespace kv
