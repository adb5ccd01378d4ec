// SPDX-License-Identifier: MIT
#pragma once

#include "platform/Error.h"
#include "platform/Resources.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace kv {

enum class VtracerErrorCase {
    VtracerNotFound,
    VtracerFailed,
    InvalidInput,
    CannotCreateOutput,
};

// The tracer runner's error; the conversion into SVG turns it into the ConversionError of the same meaning.
class VtracerError : public KeyedError<VtracerErrorCase> {
public:
    using Case = VtracerErrorCase;
    using KeyedError::KeyedError;
    static const char *key(Case c);
    QString message() const override;
};

// One set of tracing parameters, each field passed as the option of the same name.
struct VtracerParameters {
    int filterSpeckle = 0;
    int colorPrecision = 0;
    QString mode;
    QString hierarchical;
    int cornerThreshold = 0;
    double segmentLength = 0;
    int spliceThreshold = 0;
    int pathPrecision = 0;
    std::optional<int> gradientStep;

    bool operator==(const VtracerParameters &) const = default;
};

// Runs the vtracer program that travels in the application's resources ("Tools/vtracer") to trace a raster
// file into an SVG file. Stateless apart from where it looks and how long it waits: any number of threads may
// call it at once.
class VtracerService {
public:
    explicit VtracerService(Resources resources = Resources::forApplication(),
                            std::chrono::milliseconds timeLimit = std::chrono::minutes(5));
    virtual ~VtracerService() = default;

    // The parameter band for the tools' 0-100 quality (not a number counts as the best band).
    static VtracerParameters parameters(double quality);
    // The program's whole argument list.
    static QStringList arguments(const QString &input, const QString &output, const VtracerParameters &parameters);

    // "Tools/vtracer" first, then "vtracer" at the top of the resources. Throws VtracerError VtracerNotFound.
    QString executablePath() const;

    // Traces `input` into `output` (whose folder is created) and returns `output`. A run that uses more
    // processor time than the time limit allows for the picture's size is killed, and so is one still running
    // when this process quits. Throws VtracerError (VtracerNotFound, VtracerFailed, CannotCreateOutput) or
    // PlatformError for the folder.
    virtual QString vectorize(const QString &input, const QString &output, double quality) const;

private:
    Resources m_resources;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace kv
