// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Error.h"

namespace kv {

enum class DummyFileErrorCase {
    InvalidDimensions,
    InvalidFileSize,
    CannotCreateImage,
    CannotSaveImage,
    CannotCreateTextFile, // kept for its key; no writer raises it
    CannotWriteTextFile,
    TemplateNotFound,
    TargetSizeTooSmall,
};

// The dummy file writers' error. message() is the localised text of the case's key, followed by the reason
// when there is one: the user's file and the system's cause ("/out/dummy_1.txt: No space left on device"),
// or the limit that was passed. Errors compare by their case alone.
class DummyFileError : public KeyedError<DummyFileErrorCase> {
public:
    using Case = DummyFileErrorCase;
    explicit DummyFileError(Case c, QString reason = {}) : KeyedError(c), m_reason(std::move(reason)) {}
    static const char* key(Case c);
    QString message() const override;
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

} // namespace kv
