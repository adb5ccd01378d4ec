// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ProcessingTypes.h"

#include <QString>

namespace kv {

// What the compress workflow needs of the engine: one image file made smaller in its own format. Called on
// worker threads, any number at once; implementations keep no mutable state. Failures are thrown (kv::Error).
class CompressionService {
public:
    virtual ~CompressionService() = default;
    virtual ProcessingResult compress(const QString& inputPath, const CompressionSettings& settings) const = 0;
};

} // namespace kv
