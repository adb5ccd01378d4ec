// SPDX-License-Identifier: MIT
#pragma once

#include "engine/jpeg/JpegCodec.h"

#include <QSize>
#include <QString>

#include <cstdio>
#include <optional>

namespace kv::jpeg {

// The size of a PNG that becomes a JPEG a row at a time, read straight from its file so that neither the file
// nor its picture is held whole: a large one (what a whole decode would make a burden), stored upright, not
// interlaced, in sRGB, untagged or with a profile (not a colour space stated by its gamma alone). Told from its
// chunks, without decoding a pixel; nothing for any other file.
std::optional<QSize> rowByRowPngSize(const QString& path);

// Encodes such a PNG as encode() encodes a decoded image: transparency over white, gray files as gray, its
// colour profile kept, and with `keepMetadata` its EXIF metadata made to describe the new file. Nothing when
// the file is not such a PNG; Unreadable when its data turns out damaged.
std::optional<Transcoded> encodePngRows(const QString& path, std::FILE* out, int quality, bool keepMetadata);

} // namespace kv::jpeg
