// SPDX-License-Identifier: MIT
// kvengine compress FILE... [--quality Q] [--out DIR] [--replace]
// Compresses every file at once on the shared job pool, as the compress workflow does, and prints one JSON line
// per input, in input order.
#include "Commands.h"

#include "engine/compression/ImageCompressionService.h"
#include "platform/Error.h"
#include "platform/JobPool.h"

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

namespace kv::bench {
namespace {

int usage(const char* problem) {
    std::fprintf(stderr, "kvengine compress: %s\nusage: kvengine compress FILE... [--quality Q] [--out DIR] [--replace]\n",
                 problem);
    return 2;
}

// The build keeps the programs the application runs in build/Resources, beside this command's folder.
Resources benchResources() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList roots = Resources::forApplication().roots();
    roots.append(QDir::cleanPath(exeDir + QStringLiteral("/../Resources")));
    return Resources(roots);
}

QJsonObject run(const ImageCompressionService& service, const QString& input, const CompressionSettings& settings) {
    QJsonObject line{{QStringLiteral("input"), input}};
    try {
        const ProcessingResult result = service.compress(input, settings);
        const QString output = result.outputPath.value_or(QString());
        line.insert(QStringLiteral("ok"), result.success);
        line.insert(QStringLiteral("output"), output);
        line.insert(QStringLiteral("outputs"), QJsonArray{output});
        line.insert(QStringLiteral("size"), qint64(result.outputSize.value_or(0)));
        line.insert(QStringLiteral("error"), result.error ? QJsonValue(*result.error) : QJsonValue());
    } catch (const Error& error) {
        line.insert(QStringLiteral("ok"), false);
        line.insert(QStringLiteral("output"), QJsonValue());
        line.insert(QStringLiteral("outputs"), QJsonArray());
        line.insert(QStringLiteral("size"), QJsonValue());
        line.insert(QStringLiteral("error"), error.message());
    } catch (const std::exception& error) {
        line.insert(QStringLiteral("ok"), false);
        line.insert(QStringLiteral("output"), QJsonValue());
        line.insert(QStringLiteral("outputs"), QJsonArray());
        line.insert(QStringLiteral("size"), QJsonValue());
        line.insert(QStringLiteral("error"), QString::fromUtf8(error.what()));
    }
    return line;
}

} // namespace

int runCompress(const QStringList& arguments) {
    CompressionSettings settings;
    QStringList inputs;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--quality")) {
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
        } else if (argument.startsWith(QLatin1String("--"))) {
            return usage("unknown option");
        } else {
            inputs.append(QFileInfo(argument).absoluteFilePath());
        }
    }
    if (inputs.isEmpty())
        return usage("no input files");

    const auto service = std::make_shared<const ImageCompressionService>(PngquantService(benchResources()));
    QList<QFuture<QJsonObject>> jobs;
    for (const QString& input : std::as_const(inputs))
        jobs.append(QtConcurrent::run(&jobPool(), [service, input, settings] { return run(*service, input, settings); }));

    bool allSucceeded = true;
    for (QFuture<QJsonObject>& job : jobs) {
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
