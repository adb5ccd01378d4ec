// SPDX-License-Identifier: MIT
#include "platform/images/ImageHeader.h"

#include "platform/images/ImageSource.h"

namespace kv::images {

// Goes through ImageSource::open, which reads and probes the whole file without decoding pixels; a
// HEIF's own rotation arrives already mapped onto the EXIF orientation value.
std::optional<ImageHeader> readImageHeader(const QString& path) {
    const std::optional<ImageSource> source = ImageSource::open(path);
    if (!source)
        return std::nullopt;
    return ImageHeader{source->properties().pixelSize, source->properties().orientation};
}

} // namespace kv::images
