// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace kv {

// The whole file (an intermediate or finished output of a job). Throws PlatformError with the system's text.
QByteArray readFileBytes(const QString& path);

} // namespace kv
