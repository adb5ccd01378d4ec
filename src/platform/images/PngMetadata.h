// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/MetadataIo.h"
#include "platform/images/PngReader.h"

namespace kv::images {

// What the metadata of a PNG says, from its chunks alone: the EXIF of its eXIf chunk, else of a text chunk that
// holds it as hex, and the profile of its iCCP chunk, wherever they are; otherwise whatever the metadata library
// finds in the chunks kept for it. Every reader of PNG files (whole, or a row at a time) turns and colours the
// picture by this.
MetadataReading readPngMetadata(const PngFacts& facts);

// The profile that states the colours of a PNG's decoded pixels, for an output in a format that carries one:
// the one made from its cICP chunk where that decides them (it outranks the rest; none for a high dynamic
// range), else the file's own from `metadata` (readPngMetadata), as ImageProperties::colourProfile gives for the
// whole file.
const QByteArray& colourProfileOf(const PngFacts& facts, const MetadataReading& metadata);

} // namespace kv::images
