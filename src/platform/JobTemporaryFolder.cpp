// SPDX-License-Identifier: MIT
#include "platform/JobTemporaryFolder.h"

#include "platform/PlatformError.h"

#include <QDir>

namespace kv {

JobTemporaryFolder::JobTemporaryFolder(const QString& purpose)
    : m_dir(QDir::tempPath() + QStringLiteral("/kestrovane-") + purpose + QStringLiteral("-XXXXXX")) {
    if (!m_dir.isValid())
        throw PlatformError(m_dir.errorString());
}

} // namespace kv
