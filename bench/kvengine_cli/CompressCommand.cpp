// SPDX-License-Identifier: MIT
// kvengine compress FILE... [--quality Q] [--out DIR] [--replace]
// Compresses every file at once on the shared job pool, as the compress workflow does, and prints one JSON line
// per input, in input order.
#include "CommandSupport.h"
#include "Commands.h"

#include "engine/compression/ImageCompressionService.h"

#include <QFileInfo>

namespace kv::bench {
namespace {

int usage(const QString &problem) {
    return usageError("compress", problem, "kvengine compress FILE... [--quality Q] [--out DIR] [--replace]");
}

} // namespace

int runCompress(const QStringList &arguments) {
    QString problem;
    const auto line = parseCommandLine(arguments, {QStringLiteral("--quality"), QStringLiteral("--out")},
                                       {QStringLiteral("--replace")}, &problem);
    if (!line)
        return usage(problem);
    CompressionSettings settings;
    for (const auto &[option, value] : line->options) {
        if (option == QLatin1String("--quality")) {
            const auto quality = finiteNumber(value);
            if (!quality)
                return usage(QStringLiteral("--quality takes a number from 0 to 100"));
            settings.quality = *quality;
        } else if (option == QLatin1String("--out")) {
            settings.outputFolder = QFileInfo(value).absoluteFilePath();
        } else if (option == QLatin1String("--replace")) {
            settings.replaceOriginal = true;
        }
    }
    if (line->inputs.isEmpty())
        return usage(QStringLiteral("no input files"));

    const ImageCompressionService service{PngquantService(benchResources())};
    return runOnJobPool(line->inputs, [&service, &settings](const QString &input) {
        return outcomeOf(service.compress(input, settings));
    });
}

} // namespace kv::bench
