// SPDX-License-Identifier: MIT
#include "platform/images/PngMetadata.h"

namespace kv::images {

MetadataReading readPngMetadata(const PngFacts& facts) {
    // The chunk holds the EXIF block alone, but some writers put the header of a JPEG's EXIF segment before it.
    static const QByteArray segmentHeader("Exif\0\0", 6);
    const QByteArray& chunk = facts.exifChunk;
    MetadataReading reading = readExifBlock(chunk.startsWith(segmentHeader) ? chunk.mid(6) : chunk);
    // The metadata library stops at the first chunk it cannot parse (an empty text chunk, say), however sound
    // the rest: it is asked only when the chunks themselves give no EXIF.
    if (reading.metadata.isEmpty())
        reading = readMetadata(facts.withoutPixels);
    if (!facts.iccProfile.isEmpty())
        reading.iccProfile = facts.iccProfile;
    return reading;
}

} // namespace kv::images
