// SPDX-License-Identifier: MIT
// vtracer: traces a raster image (any format the image readers know, recognised by content) into an SVG.
// Exits 0 only when the SVG is written; otherwise prints why to the error output, as one last line
// "vtracer: <reason>" that names no path, and exits 1 (2 for a wrong command line).
#include "CommandLine.h"
#include "Tracer.h"

#include "platform/Localization.h"
#include "platform/PlatformError.h"
#include "platform/SafeWrite.h"
#include "platform/images/ImageSource.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int fail(int status, const QString &message) {
    std::fprintf(stderr, "vtracer: %s\n", qPrintable(message));
    return status;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    kv::installTranslations(app);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        std::fputs(qPrintable(kv::vtracer::usageText()), stdout);
        return 0;
    }
    const auto parsed = kv::vtracer::parseCommandLine(arguments);
    if (const QString *error = std::get_if<QString>(&parsed)) {
        std::fputs(qPrintable(kv::vtracer::usageText()), stderr);
        return fail(2, *error);
    }
    const auto &line = std::get<kv::vtracer::CommandLine>(parsed);

    // The application's own reader: recognised by content, refused over the size limits before any pixel is
    // allocated, damaged data refused rather than traced, turned upright.
    QString whyNot;
    const std::optional<kv::ImageSource> source = kv::ImageSource::open(line.input, &whyNot);
    std::optional<QImage> image = source ? source->decodeFirstImage() : std::nullopt;
    if (source && !image)
        whyNot = kv::ImageSource::damagedDataReason();
    if (!image)
        return fail(1, QStringLiteral("The image could not be read. %1").arg(whyNot));

    QByteArray svg;
    try {
        svg = kv::vtracer::traceToSvg(*image, line.options);
    } catch (const std::exception &e) {
        return fail(1, QStringLiteral("The image could not be traced: %1").arg(QString::fromUtf8(e.what())));
    }
    image.reset();

    // Written complete to a temporary file beside the output, synced, then renamed: never half an SVG.
    try {
        kv::SafeWrite().writeReplacing(line.output, svg);
    } catch (const kv::PlatformError &error) {
        return fail(1, QStringLiteral("The SVG could not be written: %1.")
                           .arg(QString::fromLocal8Bit(std::strerror(error.code()))));
    }
    return 0;
}
