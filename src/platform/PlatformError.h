// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Error.h"

#include <QString>

namespace kv {

// A failure of the operating system or of a system library (create a folder, write, move, start a program),
// carrying the system's own message unchanged.
class PlatformError : public Error {
public:
    explicit PlatformError(const QString& message, int code = 0);

    QString message() const override { return m_message; }
    // errno (or 0 when the failure has no errno).
    int code() const { return m_code; }

    // Builds an error from errno: "<what>: <strerror(errno)>".
    static PlatformError fromErrno(const QString& what, int errnoValue);

private:
    QString m_message;
    int m_code;
};

} // namespace kv
