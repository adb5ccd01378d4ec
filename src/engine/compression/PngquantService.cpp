// SPDX-License-Identifier: MIT
#include "engine/compression/PngquantService.h"

#include "engine/Errors.h"
#include "platform/ChildProcess.h"
#include "platform/Log.h"
#include "platform/SafeWrite.h"

#include <QFileInfo>

#include <cmath>

namespace kv {

PngquantService::PngquantService(Resources resources, std::chrono::milliseconds timeLimit)
    : m_resources(std::move(resources)), m_timeLimit(timeLimit) {}

PngquantService::QualityRange PngquantService::qualityRange(double quality) {
    if (std::isnan(quality) || quality >= 90)
        return {80, 100};
    if (quality >= 70)
        return {70, 90};
    if (quality >= 50)
        return {50, 80};
    if (quality >= 30)
        return {30, 70};
    return {20, 60};
}

QString PngquantService::executablePath() const {
    const QString path = m_resources.toolPath(QStringLiteral("pngquant"));
    if (path.isEmpty())
        throw CompressionError(CompressionError::Case::PngquantNotFound);
    return path;
}

QString PngquantService::compress(const QString& input, const QString& output, int lower, int upper) const {
    const QString program = executablePath();
    // Absolute paths only: a file name starting with "-" can never be read as an option.
    const QString absoluteInput = QFileInfo(input).absoluteFilePath();
    const QString absoluteOutput = QFileInfo(output).absoluteFilePath();
    SafeWrite::makeFolder(QFileInfo(absoluteOutput).absolutePath());

    const QStringList arguments{
        QStringLiteral("--quality=%1-%2").arg(lower).arg(upper),
        QStringLiteral("--output"),
        absoluteOutput,
        QStringLiteral("--force"),
        QStringLiteral("--speed=3"),
        QStringLiteral("--strip"), // a compressed file keeps no metadata
        absoluteInput,
    };
    ChildProcess::Options options;
    options.timeLimit = m_timeLimit;
    // The job pool already runs one job per core; pngquant's own OpenMP threads on top of that only contend.
    options.extraEnvironment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    const ChildProcess::Result result = ChildProcess::run(program, arguments, options);

    switch (result.outcome) {
    case ChildProcess::Outcome::FailedToStart:
    case ChildProcess::Outcome::TimedOut:
        throw CompressionError(CompressionError::Case::PngquantFailed);
    case ChildProcess::Outcome::Exited:
        if (result.exitCode == 99)
            throw CompressionError(CompressionError::Case::PngquantQualityTooLow);
        if (result.exitCode == 98)
            throw CompressionError(CompressionError::Case::PngquantFileTooLarge);
        if (result.exitCode == 0) {
            if (!QFileInfo(absoluteOutput).isFile())
                throw CompressionError(CompressionError::Case::PngquantFailed);
            return output;
        }
        break;
    case ChildProcess::Outcome::Crashed:
        break;
    }
    if (const auto text = result.errorOutputText())
        log::line(QStringLiteral("pngquant error: ") + *text);
    throw CompressionError(CompressionError::Case::PngquantFailed);
}

} // namespace kv
