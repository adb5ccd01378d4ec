// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kv {

// The settings of one compression job, built by the compress workflow for each file.
struct CompressionSettings {
    double quality = 80.0;      // 0 to 100
    bool replaceOriginal = false;
    std::optional<QString> outputFolder; // absent: the default output folder
};

// What one compress or convert job returns. The engine throws on failure, so its results always have
// success true, a path and a size; workflows still cope with a failed one.
struct ProcessingResult {
    bool success = true;
    std::optional<QString> outputPath;
    std::optional<std::int64_t> outputSize;
    std::optional<QString> error;
};

} // namespace kv
