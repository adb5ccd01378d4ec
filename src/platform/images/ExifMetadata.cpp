// SPDX-License-Identifier: MIT
#include "platform/images/ExifMetadata.h"

#include "platform/images/MetadataIo.h"

#include "platform/UserFiles.h"

namespace kv {

// A file that cannot be read yields empty metadata, the same as a file with none; otherwise its
// whole contents are parsed.
ExifMetadata ExifMetadata::readFrom(const QString& path) {
    const std::optional<QByteArray> bytes = userfiles::tryRead(path);
    if (!bytes)
        return {};
    return readFromData(*bytes);
}

ExifMetadata ExifMetadata::readFromData(const QByteArray& bytes) {
    // Only the metadata part of readMetadata's result is kept.
    return images::readMetadata(bytes).metadata;
}

} // namespace kv
