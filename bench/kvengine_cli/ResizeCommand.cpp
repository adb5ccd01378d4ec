// SPDX-License-Identifier: MIT
// kvengine resize FILE... --preset RAW [--format RAW] [--quality Q] [--mode fit|fill|stretch] [--out DIR]
//                         [--size NAME:WxH ...] [--background COLOUR]
// Runs every file at once on the job pool, as the resize workflow does, and prints one JSON line per input
// in input order.
#include "CommandSupport.h"
#include "Commands.h"

#include "engine/Errors.h"
#include "engine/ResizeTypes.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/images/WebPCoder.h"

#include <QColor>
#include <QFileInfo>

namespace kv::bench {
namespace {

int usage(const QString &problem) { return usageError(QStringLiteral("resize"), problem); }

// Empty text gives no side and leaves `*ok` as the caller set it, so "640x" yields width 640 with
// no height. Text that is not a number clears `*ok`.
std::optional<std::int64_t> side(const QString &text, bool *ok) {
    if (text.isEmpty())
        return std::nullopt;
    const qlonglong value = text.toLongLong(ok);
    return value;
}

// NAME:WxH, NAME:Wx, NAME:xH or NAME:@SCALE; the name is everything before the last colon.
std::optional<ImageSize> parseSize(const QString &text) {
    // Splitting at the last colon lets names hold colons: "web:thumb:640x480" gives the name
    // "web:thumb" and the value "640x480".
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    ImageSize size;
    size.name = text.left(colon);
    const QString value = text.mid(colon + 1);
    if (value.startsWith(QLatin1Char('@'))) {
        bool ok = false;
        // "@2" gives the scale 2.0, and the width and height stay unset.
        size.scale = value.mid(1).toDouble(&ok);
        return ok ? std::optional(size) : std::nullopt;
    }
    const QStringList sides = value.split(QLatin1Char('x'));
    // "x" splits into two empty sides and is rejected, as is "640x480x2", which splits into three
    // parts.
    if (sides.size() != 2 || (sides[0].isEmpty() && sides[1].isEmpty()))
        return std::nullopt;
    bool okW = true;
    bool okH = true;
    size.width = side(sides[0], &okW);
    size.height = side(sides[1], &okH);
    return okW && okH ? std::optional(size) : std::nullopt;
}

// QFileInfo reports 0 for a path it cannot find, so a missing output adds nothing to the total.
qint64 totalSize(const QStringList &paths) {
    qint64 total = 0;
    for (const QString &path : paths)
        total += QFileInfo(path).size();
    return total;
}

} // namespace

int runResize(const QStringList &arguments) {
    QString problem;
    const auto line = parseCommandLine(arguments,
                                       {QStringLiteral("--preset"), QStringLiteral("--format"),
                                        QStringLiteral("--quality"), QStringLiteral("--mode"), QStringLiteral("--out"),
                                        QStringLiteral("--size"), QStringLiteral("--background")},
                                       {}, &problem);
    if (!line)
        return usage(problem);
    std::optional<ResizePreset> preset;
    ResizeSettings settings;
    // Options are applied in the order given. A repeated --preset, --format or --mode ends with
    // its last value, while each --size adds one more size.
    for (const auto &[option, value] : line->options) {
        if (option == QLatin1String("--preset")) {
            preset = resizePresetFromRawValue(value);
            if (!preset)
                return usage(QStringLiteral("unknown preset"));
        } else if (option == QLatin1String("--format")) {
            const auto format = imageFormatFromRawValue(value);
            if (!format)
                return usage(QStringLiteral("unknown format (PNG, JPEG, HEIC, WebP, TIFF, BMP)"));
            settings.outputFormat = *format;
        } else if (option == QLatin1String("--quality")) {
            const auto quality = finiteNumber(value);
            if (!quality || *quality < 0 || *quality > 100)
                return usage(QStringLiteral("the quality is a number from 0 to 100"));
            settings.quality = *quality;
        } else if (option == QLatin1String("--mode")) {
            const auto mode = resizeModeFromRawValue(value);
            if (!mode)
                return usage(QStringLiteral("the mode is fit, fill or stretch"));
            settings.resizeMode = *mode;
        } else if (option == QLatin1String("--out")) {
            settings.outputFolder = absolutePath(value);
        } else if (option == QLatin1String("--size")) {
            const auto size = parseSize(value);
            if (!size)
                return usage(QStringLiteral("a size is NAME:WxH, NAME:Wx, NAME:xH or NAME:@SCALE"));
            settings.customSizes.append(*size);
        } else if (option == QLatin1String("--background")) {
            const QColor colour = QColor::fromString(value);
            if (!colour.isValid())
                return usage(QStringLiteral("unknown colour"));
            settings.backgroundColor = colour;
        }
    }
    // Sizes given without a preset mean the Custom preset. With an explicit --preset, the sizes
    // are still passed along in the settings.
    if (!preset && !settings.customSizes.isEmpty())
        preset = ResizePreset::Custom;
    if (!preset)
        return usage(QStringLiteral("--preset is required"));
    if (line->inputs.isEmpty())
        return usage(QStringLiteral("no input files"));
    settings.preset = *preset;

    // One service and one set of settings are shared by every job.
    const ImageResizeService service(WebPCoder::shared());
    return runOnJobPool(line->inputs, [&service, &settings](const QString &input) {
        try {
            // A result without output paths counts as success with an empty list and a size of 0.
            const QStringList outputs = service.process(input, settings).outputPaths.value_or(QStringList());
            return FileOutcome{true, outputs, totalSize(outputs), std::nullopt};
        } catch (const ResizeError &error) {
            // Only a set made in part is turned into a failed line here; any other ResizeError
            // goes on to runOnJobPool.
            if (error.kind() != ResizeError::Case::SizesNotMade)
                throw;
            // A set made in part fails, listing the files it did write (the sizes it missed were printed).
            return FileOutcome{false, error.written(), totalSize(error.written()), error.message()};
        }
    });
}

} // namespace kv::bench
