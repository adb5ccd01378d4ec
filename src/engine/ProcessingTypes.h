// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kv {

// The settings of one compression job, built by the compress workflow for each file.
struct CompressionSettings {
    double quality = 80.0;      // 0 to 100
    bool replaceOriginal = false;
    std::optional<QString> outputFolder; // absent: the default output folder
    std::optional<QString> previousOutput; // this entry's earlier output: the one existing file it may replace
    // The input as the job found it (userfiles::fingerprint); compress() notes it when it is empty. Replacing, the
    // input goes only while it is still so; else it only tells a read that failed on a file changed meanwhile.
    QByteArray originalAsRead;
    // Replacing: told what the result holds (userfiles::contentNote) once the input is found as read, just before
    // the result takes its place; a start after a kill then knows that result from a file saved there since.
    std::function<void(const QByteArray& result)> beforePlacing;
};

// The settings of one conversion job, built by the converter workflow for each file.
struct ConversionSettings {
    ImageFormat targetFormat = ImageFormat::Png;
    bool preserveMetadata = true; // carry EXIF, TIFF and GPS metadata into formats that hold it
    double quality = 90.0;        // 0 to 100
    std::optional<QString> outputFolder; // absent: the default output folder
    bool replaceOriginal = false; // the converted file takes the input's place (beside it, with its own extension)
    std::optional<QString> previousOutput; // this entry's earlier output: the one existing file it may replace
    // The input as the job found it (userfiles::fingerprint); convert() notes it when it is empty (above).
    QByteArray originalAsRead;
    // Replacing: told what the result holds (userfiles::contentNote) just before it takes its place (above).
    std::function<void(const QByteArray& result)> beforePlacing;
};

// What one compress or convert job returns. The engine throws on failure, so its results always have
// success true, a path and a size; workflows still cope with a failed one.
struct ProcessingResult {
    bool success = true;
    std::optional<QString> outputPath;
    std::optional<std::int64_t> outputSize;
    std::optional<QString> error;
    // Compress only: the recompressed file was not smaller, so the input's picture was kept as it is, without the
    // metadata a compressed file leaves out (left in place when there was none, or copied to the output).
    bool keptOriginal = false;

    // The result for a file just written: its absolute path and size. Throws PlatformError when it is not there.
    static ProcessingResult forWrittenFile(const QString& output);
};

} // namespace kv
