// SPDX-License-Identifier: MIT
// kvengine convert FILE... --to FORMAT [--quality Q] [--out DIR] [--replace] [--no-metadata]
// Converts every file at once on the shared job pool, as the converter workflow does, and prints one JSON line
// per input, in input order. FORMAT is a raw value: PNG, JPEG, HEIC, WebP, TIFF, BMP, SVG, ICO.
#include "CommandSupport.h"
#include "Commands.h"

#include "engine/conversion/ImageConversionService.h"
#include "platform/images/WebPCoder.h"

#include <QFileInfo>

namespace kv::bench {
namespace {

int usage(const QString &problem) { return usageError(QStringLiteral("convert"), problem); }

} // namespace

int runConvert(const QStringList &arguments) {
    QString problem;
    const auto line =
        parseCommandLine(arguments, {QStringLiteral("--to"), QStringLiteral("--quality"), QStringLiteral("--out")},
                         {QStringLiteral("--replace"), QStringLiteral("--no-metadata")}, &problem);
    if (!line)
        return usage(problem);
    ConversionSettings settings;
    bool targetGiven = false;
    for (const auto &[option, value] : line->options) {
        if (option == QLatin1String("--to")) {
            const auto format = imageFormatFromRawValue(value);
            if (!format)
                return usage(QStringLiteral("--to takes PNG, JPEG, HEIC, WebP, TIFF, BMP, SVG or ICO"));
            settings.targetFormat = *format;
            targetGiven = true;
        } else if (option == QLatin1String("--no-metadata")) {
            settings.preserveMetadata = false;
        } else if (const auto optionProblem = applySharedOption(option, value, settings)) {
            return usage(*optionProblem);
        }
    }
    if (!targetGiven)
        return usage(QStringLiteral("--to is required"));
    if (line->inputs.isEmpty())
        return usage(QStringLiteral("no input files"));

    const Resources resources = benchResources();
    const ImageConversionService service(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                         VtracerService(resources));
    return runOnJobPool(line->inputs, [&service, &settings](const QString &input) {
        return outcomeOf(service.convert(input, settings));
    });
}

} // namespace kv::bench
