// SPDX-License-Identifier: MIT
#include "engine/FileBytes.h"

#include "platform/PlatformError.h"

#include <QFile>

namespace kv {

QByteArray readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    // readAll reports no failure itself, so the device's error is checked after it. An empty file
    // returns an empty array without throwing.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace kv
