// SPDX-License-Identifier: MIT
// kvengine dummy --format TXT|DOCX|PDF --size BYTES --out DIR [--files N]
// kvengine dummy --format CSV|JSON --rows N [--schema FILE.json] --out DIR [--files N]
// kvengine dummy --format PNG|JPEG --width W --height H [--background #RRGGBB] --out DIR [--files N]
// Drives the dummy file service the way the dummy tool does: one file at a time on the job pool, each named
// "dummy_<number>.<extension>" (a taken name moves to the next number). One JSON line per file.
#include "CommandSupport.h"
#include "Commands.h"

#include "dummy/DummyFileService.h"
#include "Mimicore/Config.h"
#include "schema/DocumentSchema.h"

#include <QColor>
#include <QDir>
#include <QFile>

namespace kv::bench {
namespace {

int usage(const QString &problem) {
    return usageError("dummy", problem,
                      "kvengine dummy --format TXT|DOCX|PDF --size BYTES --out DIR [--files N]\n"
                      "       kvengine dummy --format CSV|JSON --rows N [--schema FILE.json] --out DIR [--files N]\n"
                      "       kvengine dummy --format PNG|JPEG --width W --height H [--background #RRGGBB] --out DIR "
                      "[--files N]");
}

std::optional<qint64> wholeNumber(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// The settings of one kind of file, and the extension of its names.
struct Request {
    std::optional<DummyImageSettings> image;
    DummyDocumentSettings document;
    QString extension;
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
        request.extension = fileExtension(*imageFormat);
    } else if (const auto documentFormat = dummyDocumentFormatFromRawValue(format)) {
        request.document.format = *documentFormat;
        request.extension = format.toLower();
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

    const auto name = [extension = request.extension](qint64 number) {
        return QStringLiteral("dummy_%1.%2").arg(number).arg(extension);
    };
    QStringList planned;
    for (qint64 i = 1; i <= files; ++i)
        planned.append(QDir(out).filePath(name(i)));

    // The fake-data locale is looked for where the application keeps its resources, and in the build's.
    std::vector<std::filesystem::path> resourceFolders;
    const Resources resources = benchResources(); // kept: roots() refers into it
    for (const QString &root : resources.roots())
        resourceFolders.emplace_back(root.toStdString());
    mimicore::setResourceDirectories(resourceFolders);

    const DummyFileService service;
    return runInTurn(planned, [&](const QString &path) {
        const DummyOutputTarget target{out, planned.indexOf(path) + 1, name};
        return outcomeOf(request.image ? service.generateImage(*request.image, target)
                                       : service.generateDocument(request.document, target));
    });
}

} // namespace kv::bench
