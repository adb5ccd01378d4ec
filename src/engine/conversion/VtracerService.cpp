// SPDX-License-Identifier: MIT
#include "engine/conversion/VtracerService.h"

#include "engine/ChildTimeLimits.h"
#include "platform/ChildProcess.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/SafeWrite.h"
#include "platform/UserFiles.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace kv {

// Maps each case to its translation id; QT_TRID_NOOP only marks the id for extraction, and
// message() translates it when the error is shown.
const char *VtracerError::key(Case c) {
    switch (c) {
    case Case::VtracerNotFound:
        return QT_TRID_NOOP("error_vtracer_not_found");
    case Case::VtracerFailed:
        return QT_TRID_NOOP("error_vtracer_failed");
    case Case::InvalidInput:
        return QT_TRID_NOOP("error_invalid_input");
    case Case::CannotCreateOutput:
        return QT_TRID_NOOP("error_cannot_create_output");
    }
    // A value outside the four cases gets an empty key.
    return "";
}

QString VtracerError::message() const {
    return withReason(L(key(m_case)));
}

VtracerService::VtracerService(Resources resources, std::chrono::milliseconds timeLimit)
    : m_resources(std::move(resources)), m_timeLimit(timeLimit) {}

// Quality picks one of six fixed bands. Lower quality drops larger speckles, keeps fewer colour
// bits, traces polygons with cutout layering instead of splines, and uses a coarser gradient step.
// For example, 72 falls in the third band: speckle 4, precision 7, spline, corner 80, segment 4.0,
// gradient step 16.
VtracerParameters VtracerService::parameters(double q) {
    const auto row = [](int speckle, int precision, const char *mode, const char *hierarchical, int corner,
                        double segment, int splice, int pathPrecision, int gradient) {
        return VtracerParameters{speckle,
                                 precision,
                                 QString::fromLatin1(mode),
                                 QString::fromLatin1(hierarchical),
                                 corner,
                                 segment,
                                 splice,
                                 pathPrecision,
                                 gradient};
    };
    // NaN compares false with every threshold, so without this test it would fall through to the
    // lowest band.
    if (std::isnan(q) || q >= 95)
        return row(1, 8, "spline", "stacked", 60, 3.5, 45, 8, 4);
    if (q >= 85)
        return row(2, 8, "spline", "stacked", 70, 3.5, 50, 6, 6);
    if (q >= 70)
        return row(4, 7, "spline", "stacked", 80, 4.0, 60, 4, 16);
    if (q >= 50)
        return row(6, 6, "spline", "stacked", 90, 6.0, 70, 3, 24);
    if (q >= 30)
        return row(10, 5, "polygon", "cutout", 100, 10.0, 80, 2, 32);
    return row(16, 4, "polygon", "cutout", 120, 10.0, 90, 1, 48);
}

namespace {

// The shortest text that reads back as the same number, always with a fractional part ("4.0", not "4").
QString decimalWithFraction(double value) {
    // C locale, so the decimal point is always '.'. Shortest form turns 4.0 into "4", which then
    // gets ".0" added; 3.5 stays "3.5". Exponent forms and non-finite values are left as they are.
    QString text = QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

// The tracer's own last word ("vtracer: <reason>") when it exited with an error; otherwise what ended it.
QString tracerReason(const ChildProcess::Result &result, const std::optional<QString> &errorText) {
    // Only a process that exited by itself and left error output is searched; a killed or
    // timed-out run falls through to the generic reason.
    if (result.outcome == ChildProcess::Outcome::Exited && errorText) {
        const QStringList lines = errorText->trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString prefix = QStringLiteral("vtracer: ");
        // Only the last non-empty line counts, and only when it carries the tracer's prefix.
        if (!lines.isEmpty() && lines.last().startsWith(prefix))
            return lines.last().mid(prefix.size()).trimmed();
    }
    return result.whyFailed(QStringLiteral("vtracer"));
}

} // namespace

QStringList VtracerService::arguments(const QString &input, const QString &output, const VtracerParameters &p) {
    // Every value in `p` is passed, in this fixed order; only the gradient step may be left out.
    QStringList list{
        QStringLiteral("--input"),
        input,
        QStringLiteral("--output"),
        output,
        QStringLiteral("--filter_speckle"),
        QString::number(p.filterSpeckle),
        QStringLiteral("--color_precision"),
        QString::number(p.colorPrecision),
        QStringLiteral("--mode"),
        p.mode,
        QStringLiteral("--hierarchical"),
        p.hierarchical,
        QStringLiteral("--corner_threshold"),
        QString::number(p.cornerThreshold),
        QStringLiteral("--segment_length"),
        decimalWithFraction(p.segmentLength),
        QStringLiteral("--splice_threshold"),
        QString::number(p.spliceThreshold),
        QStringLiteral("--path_precision"),
        QString::number(p.pathPrecision),
    };
    // parameters() always sets a gradient step, so only hand-built parameters omit this option.
    if (p.gradientStep)
        list << QStringLiteral("--gradient_step") << QString::number(*p.gradientStep);
    return list;
}

QString VtracerService::executablePath() const {
    // An empty path is how the resources report that neither location holds the tool.
    const QString path = m_resources.toolPath(QStringLiteral("vtracer"));
    if (path.isEmpty())
        throw VtracerError(VtracerError::Case::VtracerNotFound);
    return path;
}

QString VtracerService::vectorize(const QString &input, const QString &output, double quality) const {
    const QString program = executablePath();
    // Absolute paths only: a file name starting with "-" can never be read as an option.
    const QString absoluteInput = QFileInfo(input).absoluteFilePath();
    const QString absoluteOutput = QFileInfo(output).absoluteFilePath();
    // The output folder must exist before the run, since the tracer does not create it; a failure
    // here surfaces as PlatformError.
    SafeWrite::makeFolder(QFileInfo(absoluteOutput).absolutePath());

    ChildProcess::Options options;
    // The limit is scaled by the input picture's size rather than used as it stands.
    options.timeLimit = timeLimitForPicture(m_timeLimit, absoluteInput);
    const ChildProcess::Result result =
        ChildProcess::run(program, arguments(absoluteInput, absoluteOutput, parameters(quality)), options);
    // A program that never started has no error output to log or parse.
    if (result.outcome == ChildProcess::Outcome::FailedToStart)
        throw VtracerError(VtracerError::Case::VtracerFailed, result.whyFailed(QStringLiteral("vtracer")));
    if (result.succeeded()) {
        // An empty file is no drawing: a tracer that could not write must not pass for one that did.
        const std::optional<qint64> size = userfiles::regularFileSize(absoluteOutput);
        // A missing file or a non-regular file also yields no size and counts as no output.
        if (!size || *size == 0)
            throw VtracerError(VtracerError::Case::CannotCreateOutput);
        // The caller's `output` is returned as given, not the absolute form passed to the tracer.
        return output;
    }
    const std::optional<QString> text = result.errorOutputText();
    // The full error output is logged, while only its last line or the exit cause becomes the
    // error's reason.
    if (text)
        log::line(QStringLiteral("vtracer error: ") + *text);
    throw VtracerError(VtracerError::Case::VtracerFailed, tracerReason(result, text));
}

} // namespace kv
