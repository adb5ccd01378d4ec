// SPDX-License-Identifier: MIT
#include "platform/JobTemporaryFolder.h"

#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/PlatformError.h"
#include "platform/TemporaryLedger.h"

#include <QDir>

#include <cerrno>
#include <filesystem>

namespace kv {

JobTemporaryFolder::JobTemporaryFolder(const QString& purpose) {
    const QString root = QDir::tempPath();
    try {
        m_path = TemporaryLedger::process().makeFolder(root, namePrefix() + purpose + QLatin1Char('-'));
    } catch (const PlatformError& error) {
        if (error.code() == ENOSPC || error.code() == EDQUOT)
            throw PlatformError(L("error_temporary_folder_full").arg(root), error.code());
        throw;
    }
}

JobTemporaryFolder::~JobTemporaryFolder() {
    // By the names' bytes: QDir cannot reach a file named after a source whose name is not UTF-8.
    std::error_code ignored;
    std::filesystem::remove_all(pathBytes(m_path).toStdString(), ignored);
    TemporaryLedger::process().strikeOff(m_path);
}

} // namespace kv
