// SPDX-License-Identifier: MIT
#include "platform/PlatformError.h"

#include <cstring>

namespace kv {

// `code` defaults to 0 for failures that carry no errno.
PlatformError::PlatformError(const QString& message, int code)
    : m_message(message), m_code(code) {}

// With an empty `what`, the message is only the system's text. The strerror text is decoded from
// the local 8-bit encoding.
PlatformError PlatformError::fromErrno(const QString& what, int errnoValue) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errnoValue));
    return PlatformError(what.isEmpty() ? reason : what + QStringLiteral(": ") + reason, errnoValue);
}

} // namespace kv
