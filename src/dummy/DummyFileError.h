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

// The dummy file writers' error; message() is the localised text of the case's key.
class DummyFileError : public KeyedError<DummyFileErrorCase> {
public:
    using Case = DummyFileErrorCase;
    using KeyedError::KeyedError;
    static const char* key(Case c);
    QString message() const override;
};

} // namespace kv
