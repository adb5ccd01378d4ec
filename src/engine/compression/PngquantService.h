// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Errors.h"
#include "platform/Resources.h"

#include <QString>

#include <chrono>

namespace kv {

// pngquant's PNG reader refused its input (a damaged checksum, a chunk it does not accept, a colour type it does
// not take), where another reader may still read the picture. A PngquantFailed CompressionError like any other.
class PngquantReadingRefused : public CompressionError {
public:
    using CompressionError::CompressionError;
};

// Runs the pngquant program that travels in the application's resources ("Tools/pngquant") on one file.
// Stateless apart from where it looks and how long it waits: any number of threads may call it at once.
class PngquantService {
public:
    struct QualityRange {
        int lower;
        int upper;
        bool operator==(const QualityRange&) const = default;
    };

    explicit PngquantService(Resources resources = Resources::forApplication(),
                             std::chrono::milliseconds timeLimit = std::chrono::minutes(2));
    virtual ~PngquantService() = default;

    // Maps the tools' 0-100 quality onto pngquant's minimum and maximum quality.
    static QualityRange qualityRange(double quality);

    // The program's path: "Tools/pngquant" first, then "pngquant" at the top of the resources.
    // Throws CompressionError PngquantNotFound.
    QString executablePath() const;

    // Quantises `input` into `output` (its folder is created). The program's error output is drained while
    // it runs; a run that uses more processor time than the time limit allows for the picture's size is
    // killed, and so is one still running when this process quits. Throws CompressionError (PngquantNotFound,
    // PngquantFailed, PngquantQualityTooLow, PngquantFileTooLarge), its PngquantReadingRefused, or PlatformError
    // for the folder. A failure's reason is said in words, never as pngquant's status number.
    virtual QString compress(const QString& input, const QString& output, int lower, int upper) const;

private:
    Resources m_resources;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace kv
