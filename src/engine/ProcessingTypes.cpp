// SPDX-License-Identifier: MIT
#include "engine/ProcessingTypes.h"

#include "platform/PlatformError.h"

#include <QFileInfo>

#include <cerrno>

namespace kv {

ProcessingResult ProcessingResult::forWrittenFile(const QString& output) {
    const QFileInfo info(output);
    if (!info.exists())
        throw PlatformError::fromErrno(QStringLiteral("Cannot read the attributes of \"%1\"").arg(output), ENOENT);
    ProcessingResult result;
    result.success = true;
    result.outputPath = info.absoluteFilePath();
    result.outputSize = info.size();
    return result;
}

} // namespace kv
