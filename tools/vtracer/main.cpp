// SPDX-License-Identifier: MIT
// vtracer: traces a raster image (any format the image readers know, recognised by content) into an SVG.
// Exits 0 only when the SVG is written; otherwise prints why to the error output and exits 1 (2 for a
// wrong command line).
#include "CommandLine.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QSaveFile>

#include <cstdio>
#include <exception>

namespace {

constexpr qint64 kMaxSide = 65535;
constexpr qint64 kMaxPixels = 268435456;

int fail(int status, const QString &message) {
    std::fprintf(stderr, "vtracer: %s\n", qPrintable(message));
    return status;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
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

    QImageReader reader(line.input);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > kMaxSide || size.height() > kMaxSide || qint64(size.width()) * size.height() > kMaxPixels))
        return fail(1, QStringLiteral("the image \"%1\" is too large (%2 x %3 pixels)")
                           .arg(line.input)
                           .arg(size.width())
                           .arg(size.height()));
    QImageReader::setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return fail(1, QStringLiteral("cannot read the image \"%1\": %2").arg(line.input, reader.errorString()));

    QByteArray svg;
    try {
        svg = kv::vtracer::traceToSvg(image, line.options);
    } catch (const std::exception &e) {
        return fail(1, QStringLiteral("cannot trace \"%1\": %2").arg(line.input, QString::fromUtf8(e.what())));
    }

    // Written complete to a temporary file beside the output, then renamed: never half an SVG.
    QSaveFile file(line.output);
    if (!file.open(QIODevice::WriteOnly))
        return fail(1, QStringLiteral("cannot write \"%1\": %2").arg(line.output, file.errorString()));
    if (file.write(svg) != svg.size() || !file.commit())
        return fail(1, QStringLiteral("cannot write \"%1\": %2").arg(line.output, file.errorString()));
    return 0;
}
