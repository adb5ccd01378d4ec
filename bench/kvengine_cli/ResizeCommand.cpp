// SPDX-License-Identifier: MIT
// kvengine resize FILE... --preset RAW [--format RAW] [--quality Q] [--mode fit|fill|stretch] [--out DIR]
//                         [--size NAME:WxH ...] [--background COLOUR]
// Runs every file at once on the job pool, as the resize workflow does, and prints one JSON line per input
// in input order.
#include "Commands.h"

#include "engine/ResizeTypes.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/Error.h"
#include "platform/JobPool.h"
#include "platform/images/WebPCoder.h"

#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent>

#include <cmath>
#include <cstdio>

namespace kv::bench {
namespace {

int usage(const QString& problem) {
    std::fprintf(stderr, "kvengine resize: %s\n", qPrintable(problem));
    std::fprintf(stderr, "usage: kvengine resize FILE... --preset RAW [--format RAW] [--quality Q] "
                         "[--mode fit|fill|stretch] [--out DIR] [--size NAME:WxH ...] [--background COLOUR]\n"
                         "  a size is NAME:WxH, NAME:Wx (height from the source), NAME:xH, or NAME:@SCALE\n");
    return 2;
}

std::optional<std::int64_t> side(const QString& text, bool* ok) {
    if (text.isEmpty())
        return std::nullopt;
    const qlonglong value = text.toLongLong(ok);
    return value;
}

// NAME:WxH, NAME:Wx, NAME:xH or NAME:@SCALE; the name is everything before the last colon.
std::optional<ImageSize> parseSize(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    ImageSize size;
    size.name = text.left(colon);
    const QString value = text.mid(colon + 1);
    if (value.startsWith(QLatin1Char('@'))) {
        bool ok = false;
        size.scale = value.mid(1).toDouble(&ok);
        return ok ? std::optional(size) : std::nullopt;
    }
    const QStringList sides = value.split(QLatin1Char('x'));
    if (sides.size() != 2 || (sides[0].isEmpty() && sides[1].isEmpty()))
        return std::nullopt;
    bool okW = true;
    bool okH = true;
    size.width = side(sides[0], &okW);
    size.height = side(sides[1], &okH);
    return okW && okH ? std::optional(size) : std::nullopt;
}

qint64 totalSize(const QStringList& paths) {
    qint64 total = 0;
    for (const QString& path : paths)
        total += QFileInfo(path).size();
    return total;
}

// One JSON value as compact text.
QByteArray json(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

struct Outcome {
    QStringList outputs;
    QString error; // empty on success
};

} // namespace

int runResize(const QStringList& arguments) {
    QStringList files;
    std::optional<ResizePreset> preset;
    ResizeSettings settings;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        if (arg == QLatin1String("--preset")) {
            const auto raw = value();
            preset = raw ? resizePresetFromRawValue(*raw) : std::nullopt;
            if (!preset)
                return usage(QStringLiteral("unknown preset"));
        } else if (arg == QLatin1String("--format")) {
            const auto raw = value();
            const auto format = raw ? imageFormatFromRawValue(*raw) : std::nullopt;
            if (!format)
                return usage(QStringLiteral("unknown format (PNG, JPEG, HEIC, WebP, TIFF, BMP)"));
            settings.outputFormat = *format;
        } else if (arg == QLatin1String("--quality")) {
            const auto raw = value();
            bool ok = false;
            const double quality = raw ? raw->toDouble(&ok) : 0.0;
            if (!ok || !std::isfinite(quality) || quality < 0 || quality > 100)
                return usage(QStringLiteral("the quality is a number from 0 to 100"));
            settings.quality = quality;
        } else if (arg == QLatin1String("--mode")) {
            const auto raw = value();
            const auto mode = raw ? resizeModeFromRawValue(*raw) : std::nullopt;
            if (!mode)
                return usage(QStringLiteral("the mode is fit, fill or stretch"));
            settings.resizeMode = *mode;
        } else if (arg == QLatin1String("--out")) {
            const auto raw = value();
            if (!raw)
                return usage(QStringLiteral("--out needs a folder"));
            settings.outputFolder = QFileInfo(*raw).absoluteFilePath();
        } else if (arg == QLatin1String("--size")) {
            const auto raw = value();
            const auto size = raw ? parseSize(*raw) : std::nullopt;
            if (!size)
                return usage(QStringLiteral("a size is NAME:WxH, NAME:Wx, NAME:xH or NAME:@SCALE"));
            settings.customSizes.append(*size);
        } else if (arg == QLatin1String("--background")) {
            const auto raw = value();
            const QColor colour = raw ? QColor::fromString(*raw) : QColor();
            if (!colour.isValid())
                return usage(QStringLiteral("unknown colour"));
            settings.backgroundColor = colour;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option ") + arg);
        } else {
            files.append(QFileInfo(arg).absoluteFilePath());
        }
    }
    if (!preset && !settings.customSizes.isEmpty())
        preset = ResizePreset::Custom;
    if (!preset)
        return usage(QStringLiteral("--preset is required"));
    if (files.isEmpty())
        return usage(QStringLiteral("no input files"));
    settings.preset = *preset;

    const ImageResizeService service(WebPCoder::shared());
    QList<QFuture<Outcome>> jobs;
    for (const QString& file : files) {
        jobs.append(QtConcurrent::run(&jobPool(), [&service, settings, file]() -> Outcome {
            try {
                return {*service.process(file, settings).outputPaths, {}};
            } catch (const Error& error) {
                return {{}, error.message()};
            } catch (const std::exception& error) {
                return {{}, QString::fromLocal8Bit(error.what())};
            }
        }));
    }

    bool allSucceeded = true;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Outcome outcome = jobs[i].result();
        const bool ok = outcome.error.isEmpty();
        allSucceeded = allSucceeded && ok;
        // Keys in a fixed order, so the lines read the same every run.
        const QByteArray text =
            "{\"input\":" + json(files[i]) + ",\"ok\":" + json(ok) + ",\"output\":"
            + json(outcome.outputs.isEmpty() ? QJsonValue() : QJsonValue(outcome.outputs.first())) + ",\"outputs\":"
            + QJsonDocument(QJsonArray::fromStringList(outcome.outputs)).toJson(QJsonDocument::Compact)
            + ",\"size\":" + QByteArray::number(totalSize(outcome.outputs))
            + ",\"error\":" + json(ok ? QJsonValue() : QJsonValue(outcome.error)) + "}";
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    return allSucceeded ? 0 : 1;
}

} // namespace kv::bench
