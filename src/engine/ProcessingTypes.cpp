// SPDX-License-Identifier: MIT
#include "engine/ProcessingTypes.h"

#include "platform/PlatformError.h"
#include "platform/UserFiles.h"

#include <QFileInfo>

#include <cerrno>

namespace kv {

ProcessingResult ProcessingResult::forWrittenFile(const QString& output) {
    // By the name's bytes: Qt's file classes cannot reach a name that is not UTF-8.
    const std::optional<qint64> size = userfiles::regularFileSize(output);
    if (!size)
        throw PlatformError::fromErrno(QStringLiteral("Cannot read the attributes of \"%1\"").arg(output), ENOENT);
    ProcessingResult result;
    result.success = true;
    result.outputPath = QFileInfo(output).absoluteFilePath();
    result.outputSize = *size;
    return result;
}

} // namespace kv
