// SPDX-License-Identifier: MIT
#include "engine/compression/PngquantService.h"

#include "engine/ChildTimeLimits.h"
#include "engine/Errors.h"
#include "platform/ChildProcess.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PathBytes.h"
#include "platform/SafeWrite.h"
#include "platform/UserFiles.h"
#include "platform/WriteReasons.h"

#include <QByteArrayView>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <sys/statvfs.h>

namespace kv {
namespace {

// Views of literals, with nothing to destroy: a library that ends the process by exit() destroys static objects
// while jobs may still be reading them.
constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1A\n", 8);
constexpr QByteArrayView pngEnd("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

// pngquant may report success without having finished its file (a full disk leaves it empty or cut short), so
// the output must end in a PNG's closing chunk before it may stand in for anything, least of all an original.
bool isCompletePng(const QString& path) {
    const std::optional<QByteArray> bytes = userfiles::tryRead(path);
    return bytes && bytes->startsWith(pngSignature) && bytes->endsWith(pngEnd);
}

bool hasNoSpaceLeft(const QString& folder) {
    struct statvfs info {};
    return ::statvfs(pathBytes(folder).constData(), &info) == 0 && (info.f_bavail == 0 || info.f_favail == 0);
}

// pngquant's exit statuses for failures, by what they mean to the person whose picture it was.
enum class Failure { ReadingRefused, Writing, Memory, Other };

Failure failureOf(int status) {
    switch (status) {
    case 2:  // a read error
    case 25: // libpng gave up on the file
    case 26: // a colour type it does not take
        return Failure::ReadingRefused;
    case 15: // would not overwrite
    case 16: // could not write
        return Failure::Writing;
    case 17: // out of memory
    case 24: // libpng out of memory
        return Failure::Memory;
    default: return Failure::Other;
    }
}

void logErrorOutput(const ChildProcess::Result& result) {
    if (const auto text = result.errorOutputText())
        log::line(QStringLiteral("pngquant error: ") + *text);
}

} // namespace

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
    options.timeLimit = timeLimitForPicture(m_timeLimit, absoluteInput);
    // The job pool already runs one job per core; pngquant's own OpenMP threads on top of that only contend.
    options.extraEnvironment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    const ChildProcess::Result result = ChildProcess::run(program, arguments, options);

    switch (result.outcome) {
    case ChildProcess::Outcome::FailedToStart:
    case ChildProcess::Outcome::TimedOut:
    case ChildProcess::Outcome::Stopped:
        throw CompressionError(CompressionError::Case::PngquantFailed, result.whyFailed(QStringLiteral("pngquant")));
    case ChildProcess::Outcome::Exited:
        if (result.exitCode == 99)
            throw CompressionError(CompressionError::Case::PngquantQualityTooLow);
        if (result.exitCode == 98)
            throw CompressionError(CompressionError::Case::PngquantFileTooLarge);
        if (result.exitCode == 0 && isCompletePng(absoluteOutput))
            return output;
        break;
    case ChildProcess::Outcome::Crashed:
        logErrorOutput(result);
        throw CompressionError(CompressionError::Case::PngquantFailed, result.whyFailed(QStringLiteral("pngquant")));
    }
    // It exited with a failure, or said it succeeded without writing a whole file. A status number tells a person
    // nothing: it is said in words, and the log keeps pngquant's own.
    if (result.exitCode != 0)
        logErrorOutput(result);
    const Failure failure = result.exitCode == 0 ? Failure::Writing : failureOf(result.exitCode);
    if (failure == Failure::Writing && hasNoSpaceLeft(QFileInfo(absoluteOutput).absolutePath()))
        throw CompressionError(CompressionError::Case::PngquantFailed, whyNotWritten(absoluteOutput, ENOSPC));
    switch (failure) {
    case Failure::ReadingRefused:
        throw PngquantReadingRefused(CompressionError::Case::PngquantFailed, L("reason_pngquant_reading_refused"));
    case Failure::Writing:
        throw CompressionError(CompressionError::Case::PngquantFailed,
                               result.exitCode == 0 ? QString() : L("reason_pngquant_not_written"));
    case Failure::Memory:
        throw CompressionError(CompressionError::Case::PngquantFailed, L("reason_pngquant_out_of_memory"));
    case Failure::Other:
        break;
    }
    throw CompressionError(CompressionError::Case::PngquantFailed, L("reason_pngquant_own_error"));
}

} // namespace kv
