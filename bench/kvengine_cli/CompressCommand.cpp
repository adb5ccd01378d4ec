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

int usage(const QString &problem) { return usageError(QStringLiteral("compress"), problem); }

} // namespace

int runCompress(const QStringList &arguments) {
    QString problem;
    const auto line = parseCommandLine(arguments, {QStringLiteral("--quality"), QStringLiteral("--out")},
                                       {QStringLiteral("--replace")}, &problem);
    if (!line)
        return usage(problem);
    CompressionSettings settings;
    for (const auto &[option, value] : line->options) {
        if (const auto optionProblem = applySharedOption(option, value, settings))
            return usage(*optionProblem);
    }
    if (line->inputs.isEmpty())
        return usage(QStringLiteral("no input files"));

    const ImageCompressionService service{PngquantService(benchResources())};
    return runOnJobPool(line->inputs, [&service, &settings](const QString &input) {
        return outcomeOf(service.compress(input, settings));
    });
}

} // namespace kv::bench
