// SPDX-License-Identifier: MIT
#include "platform/images/ImageMetadata.h"

#include "platform/images/MetadataIo.h"

#include "platform/UserFiles.h"

namespace kv {

ImageMetadata ImageMetadata::readFrom(const QString& path) {
    // An unreadable file gives empty metadata, the same as a file holding none.
    const std::optional<QByteArray> bytes = userfiles::tryRead(path);
    if (!bytes)
        return {};
    return readFromData(*bytes);
}

ImageMetadata ImageMetadata::readFromData(const QByteArray& bytes) {
    // Only the metadata is kept from the reading; its ICC profile and orientation are dropped.
    return images::readMetadata(bytes).metadata;
}

} // namespace kv
