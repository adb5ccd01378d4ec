// SPDX-License-Identifier: MIT
#include "platform/images/PngMetadata.h"

namespace kv::images {

namespace {

// The EXIF block alone: some writers put the header of a JPEG's EXIF segment before it.
QByteArray withoutSegmentHeader(const QByteArray& exif) {
    static const QByteArray segmentHeader("Exif\0\0", 6);
    return exif.startsWith(segmentHeader) ? exif.mid(6) : exif;
}

} // namespace

MetadataReading readPngMetadata(const PngFacts& facts) {
    MetadataReading reading = readExifBlock(withoutSegmentHeader(facts.exifChunk));
    // Without a usable eXIf chunk, the EXIF some programs keep as hex in a text chunk.
    if (reading.metadata.isEmpty())
        reading = readExifBlock(withoutSegmentHeader(facts.textExif));
    // The metadata library stops at the first chunk it cannot parse (an empty text chunk, say), however sound
    // the rest: it is asked only when the chunks themselves give no EXIF.
    if (reading.metadata.isEmpty())
        reading = readMetadata(facts.withoutPixels);
    if (!facts.iccProfile.isEmpty())
        reading.iccProfile = facts.iccProfile;
    return reading;
}

const QByteArray& colourProfileOf(const PngFacts& facts, const MetadataReading& metadata) {
    return facts.cicpDecides ? facts.cicpProfile : metadata.iccProfile;
}

} // namespace kv::images
