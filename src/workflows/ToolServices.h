// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ProcessingTypes.h"
#include "engine/ResizeTypes.h"

#include <QString>

#include <memory>

namespace kv {

// What the converter workflow needs of the engine. Called on worker threads (convert) and on the main thread
// (detectFormat), any number at once; implementations keep no mutable state. Failures are thrown (kv::Error).
class ConversionJobService {
public:
    virtual ~ConversionJobService() = default;
    // One image file into the settings' target format; the result names the file written and its size.
    virtual ProcessingResult convert(const QString& inputPath, const ConversionSettings& settings) const = 0;
    // The file a conversion that replaces its input writes (beside the input, named for the target format).
    virtual QString replacingOutputPath(const QString& inputPath, const ConversionSettings& settings) const = 0;
    // The format name shown for a file ("PNG", "JPEG", ...; the upper-cased extension when the content is
    // none of the known formats). Never fails.
    virtual QString detectFormat(const QString& path) const = 0;
};

// What the resize workflow needs of the engine: one source file into the output set of a preset. Called on
// worker threads, any number at once. Failures are thrown (kv::Error).
class ResizeJobService {
public:
    virtual ~ResizeJobService() = default;
    virtual ResizeResult process(const QString& sourcePath, const ResizeSettings& settings) const = 0;
};

// The engine's services over the application's one WebP coder.
std::shared_ptr<const ConversionJobService> engineConversionService();
std::shared_ptr<const ResizeJobService> engineResizeService();

} // namespace kv
