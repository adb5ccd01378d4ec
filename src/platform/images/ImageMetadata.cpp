// SPDX-License-Identifier: MIT
#include "platform/images/ImageMetadata.h"

#include "platform/images/MetadataIo.h"

#include <QFile>

namespace kv {

ImageMetadata ImageMetadata::readFrom(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readFromData(file.readAll());
}

ImageMetadata ImageMetadata::readFromData(const QByteArray& bytes) {
    return images::readMetadata(bytes).metadata;
}

} // namespace kv
