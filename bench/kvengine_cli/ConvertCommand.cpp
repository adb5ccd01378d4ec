// SPDX-License-Identifier: MIT
// kvengine convert FILE... --to FORMAT [--quality Q] [--out DIR] [--replace] [--no-metadata]
// Converts every file at once on the shared job pool, as the converter workflow does, and prints one JSON line
// per input, in input order. FORMAT is a raw value: PNG, JPEG, HEIC, WebP, TIFF, BMP, SVG, ICO.
#include "Commands.h"

#include "engine/conversion/ImageConversionService.h"
#include "platform/Error.h"
#include "platform/JobPool.h"
#include "platform/images/WebPCoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <cstdio>
#include <memory>

namespace kv::bench {
namespace {

int usage(const char *problem) {
    std::fprintf(stderr,
                 "kvengine convert: %s\nusage: kvengine convert FILE... --to PNG|JPEG|HEIC|WebP|TIFF|BMP|SVG|ICO "
                 "[--quality Q] [--out DIR] [--replace] [--no-metadata]\n",
                 problem);
    return 2;
}

// The build keeps the programs the application runs in build/Resources, beside this command's folder.
Resources benchResources() {
    QStringList roots = Resources::forApplication().roots();
    roots.append(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")));
    return Resources(roots);
}

QJsonObject failed(const QString &input, const QString &message) {
    return {{QStringLiteral("input"), input},         {QStringLiteral("ok"), false},
            {QStringLiteral("output"), QJsonValue()}, {QStringLiteral("outputs"), QJsonArray()},
            {QStringLiteral("size"), QJsonValue()},   {QStringLiteral("error"), message}};
}

QJsonObject run(const ImageConversionService &service, const QString &input, const ConversionSettings &settings) {
    try {
        const ProcessingResult result = service.convert(input, settings);
        const QString output = result.outputPath.value_or(QString());
        return {{QStringLiteral("input"), input},
                {QStringLiteral("ok"), result.success},
                {QStringLiteral("output"), output},
                {QStringLiteral("outputs"), QJsonArray{output}},
                {QStringLiteral("size"), qint64(result.outputSize.value_or(0))},
                {QStringLiteral("error"), result.error ? QJsonValue(*result.error) : QJsonValue()}};
    } catch (const Error &error) {
        return failed(input, error.message());
    } catch (const std::exception &error) {
        return failed(input, QString::fromUtf8(error.what()));
    }
}

} // namespace

int runConvert(const QStringList &arguments) {
    ConversionSettings settings;
    bool targetGiven = false;
    QStringList inputs;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--to")) {
            if (++i >= arguments.size())
                return usage("--to needs a format");
            const auto format = imageFormatFromRawValue(arguments[i]);
            if (!format)
                return usage("--to takes PNG, JPEG, HEIC, WebP, TIFF, BMP, SVG or ICO");
            settings.targetFormat = *format;
            targetGiven = true;
        } else if (argument == QLatin1String("--quality")) {
            if (++i >= arguments.size())
                return usage("--quality needs a value");
            bool ok = false;
            settings.quality = arguments[i].toDouble(&ok);
            if (!ok || !std::isfinite(settings.quality))
                return usage("--quality takes a number from 0 to 100");
        } else if (argument == QLatin1String("--out")) {
            if (++i >= arguments.size())
                return usage("--out needs a folder");
            settings.outputFolder = QFileInfo(arguments[i]).absoluteFilePath();
        } else if (argument == QLatin1String("--replace")) {
            settings.replaceOriginal = true;
        } else if (argument == QLatin1String("--no-metadata")) {
            settings.preserveMetadata = false;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return usage("unknown option");
        } else {
            inputs.append(QFileInfo(argument).absoluteFilePath());
        }
    }
    if (!targetGiven)
        return usage("--to is required");
    if (inputs.isEmpty())
        return usage("no input files");

    const Resources resources = benchResources();
    const auto service = std::make_shared<const ImageConversionService>(WebPCoder::shared(), PngquantService(resources),
                                                                        MozjpegService(), VtracerService(resources));
    QList<QFuture<QJsonObject>> jobs;
    for (const QString &input : std::as_const(inputs))
        jobs.append(
            QtConcurrent::run(&jobPool(), [service, input, settings] { return run(*service, input, settings); }));

    bool allSucceeded = true;
    for (QFuture<QJsonObject> &job : jobs) {
        const QJsonObject line = job.result();
        allSucceeded = allSucceeded && line.value(QStringLiteral("ok")).toBool();
        const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return allSucceeded ? 0 : 1;
}

} // namespace kv::bench
