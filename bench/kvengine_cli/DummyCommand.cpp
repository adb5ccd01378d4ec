// SPDX-License-Identifier: MIT
// kvengine dummy --format TXT|DOCX|PDF --size BYTES --out DIR [--files N]
// kvengine dummy --format CSV|JSON --rows N [--schema FILE.json] --out DIR [--files N]
// kvengine dummy --format PNG|JPEG --width W --height H [--background #RRGGBB] --out DIR [--files N]
// Drives the dummy file service the way the dummy tool does: one file at a time on the job pool, named as the
// tool names them ("dummy_100rows_7.csv", "dummy_800x600_3.png", "dummy_10KB_2.txt"), numbered after the
// highest number the folder already holds (gaps below it stay), and a taken name moves to the next number.
// One JSON line per file.
#include "CommandSupport.h"
#include "Commands.h"

#include "dummy/DummyFileService.h"
#include "dummy/DummyFileViewModelNaming.h"
#include "Mimicore/Config.h"
#include "schema/DocumentSchema.h"

#include <QColor>
#include <QDir>
#include <QFile>

#include <limits>

namespace kv::bench {
namespace {

int usage(const QString &problem) { return usageError(QStringLiteral("dummy"), problem); }

std::optional<qint64> wholeNumber(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// The settings of one kind of file.
struct Request {
    std::optional<DummyImageSettings> image;
    DummyDocumentSettings document;
};

FileOutcome outcomeOf(const DummyFileResult &result) { return {true, {result.path}, result.size, std::nullopt}; }

} // namespace

int runDummy(const QStringList &arguments) {
    QString problem;
    const auto line = parseCommandLine(arguments,
                                       {QStringLiteral("--format"), QStringLiteral("--size"), QStringLiteral("--rows"),
                                        QStringLiteral("--schema"), QStringLiteral("--width"),
                                        QStringLiteral("--height"), QStringLiteral("--background"),
                                        QStringLiteral("--files"), QStringLiteral("--out")},
                                       {}, &problem);
    if (!line)
        return usage(problem);
    if (!line->inputs.isEmpty())
        return usage(QStringLiteral("no input files are taken"));

    QString format;
    QString out;
    QString schemaFile;
    qint64 files = 1;
    DummyImageSettings image;
    Request request;
    for (const auto &[option, value] : line->options) {
        const auto number = wholeNumber(value);
        if (option == QLatin1String("--format")) {
            format = value.toUpper();
        } else if (option == QLatin1String("--out")) {
            out = QFileInfo(value).absoluteFilePath();
        } else if (option == QLatin1String("--schema")) {
            schemaFile = value;
        } else if (option == QLatin1String("--background")) {
            image.background = QColor::fromString(value);
            if (!image.background.isValid())
                return usage(QStringLiteral("unknown colour"));
        } else if (!number) {
            return usage(option + QStringLiteral(" takes a whole number"));
        } else if (option == QLatin1String("--size")) {
            request.document.targetSize = *number;
        } else if (option == QLatin1String("--rows")) {
            request.document.rowCount = *number;
        } else if (option == QLatin1String("--width")) {
            image.width = int(std::clamp<qint64>(*number, -1, maxDummyImageSide + 1));
        } else if (option == QLatin1String("--height")) {
            image.height = int(std::clamp<qint64>(*number, -1, maxDummyImageSide + 1));
        } else if (option == QLatin1String("--files")) {
            files = *number;
        }
    }
    if (out.isEmpty())
        return usage(QStringLiteral("--out is required"));
    if (files < 1 || files > 9999)
        return usage(QStringLiteral("--files takes 1 to 9999"));

    if (const auto imageFormat = dummyImageFormatFromRaw(format)) {
        image.format = *imageFormat;
        request.image = image;
    } else if (const auto documentFormat = dummyDocumentFormatFromRawValue(format)) {
        request.document.format = *documentFormat;
        if (usesSchema(*documentFormat)) {
            if (schemaFile.isEmpty()) {
                request.document.schema = DocumentSchema::defaultSchema(*documentFormat);
            } else {
                QFile file(schemaFile);
                if (!file.open(QIODevice::ReadOnly))
                    return usage(QStringLiteral("cannot read ") + schemaFile);
                try {
                    request.document.schema = DocumentSchema::fromJsonBytes(file.readAll());
                } catch (const std::exception &error) {
                    return usage(QStringLiteral("the schema does not read: ") + QString::fromUtf8(error.what()));
                }
            }
        }
    } else {
        return usage(QStringLiteral("the format is TXT, CSV, JSON, DOCX, PDF, PNG or JPEG"));
    }
    QDir().mkpath(out);

    const dummynames::NamePattern pattern =
        request.image ? dummynames::imageNamePattern(request.image->format, image.width, image.height)
                      : dummynames::documentNamePattern(request.document.format, request.document.targetSize,
                                                        request.document.rowCount);
    const qint64 start = dummynames::highestNumberIn(out, pattern);
    if (start > std::numeric_limits<qint64>::max() - files)
        return usage(QStringLiteral("the names in ") + out + QStringLiteral(" leave no number free"));
    const qint64 bound = start + files;
    const auto name = [pattern, bound](qint64 number) { return pattern.name(number, std::max(bound, number)); };
    QStringList planned;
    for (qint64 number = start + 1; number <= bound; ++number)
        planned.append(QDir(out).filePath(name(number)));

    // The fake-data locale is looked for where the application keeps its resources, and in the build's.
    std::vector<std::filesystem::path> resourceFolders;
    const Resources resources = benchResources(); // kept: roots() refers into it
    for (const QString &root : resources.roots())
        resourceFolders.emplace_back(root.toStdString());
    mimicore::setResourceDirectories(resourceFolders);

    const DummyFileService service;
    return runInTurn(planned, [&](const QString &path) {
        const DummyOutputTarget target{out, start + planned.indexOf(path) + 1, name};
        return outcomeOf(request.image ? service.generateImage(*request.image, target)
                                       : service.generateDocument(request.document, target));
    });
}

} // namespace kv::bench
