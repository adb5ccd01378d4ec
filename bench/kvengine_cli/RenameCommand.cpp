// SPDX-License-Identifier: MIT
// kvengine rename FILE... --template T | --pattern sequence|date|original [--prefix P] [--suffix S] [--start N]
//                         [--padding N] [--dry-run]
// Runs the rename service as the rename tool does: every file's metadata first (on the job pool, for
// templates), then the new names of the whole list, then the moves one file at a time in list order. Prints one
// JSON line per input: {"input","ok","output","error"}; "output" is where the file now lives, or with
// --dry-run where it would go.
#include "CommandSupport.h"
#include "Commands.h"

#include "platform/Error.h"
#include "platform/JobPool.h"
#include "platform/PathBytes.h"
#include "rename/BatchRenameService.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <sys/stat.h>

namespace kv::bench {
namespace {

int usage(const QString &problem) {
    return usageError("rename", problem,
                      "kvengine rename FILE... --template T | --pattern sequence|date|original [--prefix P] "
                      "[--suffix S] [--start N] [--padding N] [--dry-run]");
}

void printLine(const QString &input, bool ok, const QString &output, const QString &error) {
    const QByteArray line = "{\"input\":" + json(input) + ",\"ok\":" + json(ok)
                            + ",\"output\":" + json(output.isEmpty() ? QJsonValue() : QJsonValue(output))
                            + ",\"error\":" + json(error.isEmpty() ? QJsonValue() : QJsonValue(error)) + "}\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

std::optional<int> wholeNumber(const QString &text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional(value) : std::nullopt;
}

} // namespace

int runRename(const QStringList &arguments) {
    QString problem;
    const auto line = parseCommandLine(arguments,
                                       {QStringLiteral("--template"), QStringLiteral("--pattern"),
                                        QStringLiteral("--prefix"), QStringLiteral("--suffix"),
                                        QStringLiteral("--start"), QStringLiteral("--padding")},
                                       {QStringLiteral("--dry-run")}, &problem);
    if (!line)
        return usage(problem);
    RenameSettings settings;
    bool patternGiven = false;
    bool dryRun = false;
    for (const auto &[option, value] : line->options) {
        if (option == QLatin1String("--template")) {
            settings.pattern = RenamePattern::Template;
            settings.templateString = value;
            patternGiven = true;
        } else if (option == QLatin1String("--pattern")) {
            if (value == QLatin1String("sequence"))
                settings.pattern = RenamePattern::Sequence;
            else if (value == QLatin1String("date"))
                settings.pattern = RenamePattern::Date;
            else if (value == QLatin1String("original"))
                settings.pattern = RenamePattern::OriginalName;
            else
                return usage(QStringLiteral("--pattern takes sequence, date or original"));
            patternGiven = true;
        } else if (option == QLatin1String("--prefix")) {
            settings.prefix = value;
        } else if (option == QLatin1String("--suffix")) {
            settings.suffix = value;
        } else if (option == QLatin1String("--start")) {
            const auto start = wholeNumber(value, 1, 9999);
            if (!start)
                return usage(QStringLiteral("--start takes a whole number from 1 to 9999"));
            settings.startNumber = *start;
        } else if (option == QLatin1String("--padding")) {
            const auto padding = wholeNumber(value, 1, 10);
            if (!padding)
                return usage(QStringLiteral("--padding takes a whole number from 1 to 10"));
            settings.padding = *padding;
        } else if (option == QLatin1String("--dry-run")) {
            dryRun = true;
        }
    }
    if (!patternGiven)
        return usage(QStringLiteral("give --template or --pattern"));
    if (line->inputs.isEmpty())
        return usage(QStringLiteral("no input files"));

    // The list as the tool would hold it: every item whose attributes can be read, in the order given.
    const BatchRenameService service;
    QList<FileItem> items;
    QList<qsizetype> itemOfInput(line->inputs.size(), -1);
    for (qsizetype i = 0; i < line->inputs.size(); ++i) {
        const QString &path = line->inputs[i];
        struct stat st {};
        if (::lstat(pathBytes(path).constData(), &st) != 0)
            continue;
        FileItem item;
        item.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        item.path = path;
        item.sourceURLPath = path;
        item.size = st.st_size;
        itemOfInput[i] = items.size();
        items.append(item);
    }

    QHash<QUuid, ImageMetadata> metadata;
    if (settings.pattern == RenamePattern::Template) {
        const QList<std::pair<QUuid, std::optional<ImageMetadata>>> read = QtConcurrent::blockingMapped(
            &jobPool(), items, [&service](const FileItem &item) {
                return std::pair<QUuid, std::optional<ImageMetadata>>(item.id, service.extractMetadata(item.path));
            });
        for (const auto &[id, values] : read)
            if (values)
                metadata.insert(id, *values);
    }
    const QStringList names = service.generateNewNames(items, settings, metadata);

    bool allOk = true;
    for (qsizetype i = 0; i < line->inputs.size(); ++i) {
        const QString &input = line->inputs[i];
        const qsizetype at = itemOfInput[i];
        if (at < 0) {
            printLine(input, false, {}, QStringLiteral("cannot read attributes"));
            allOk = false;
            continue;
        }
        const QString target = input.left(input.lastIndexOf(QLatin1Char('/')) + 1) + names[at];
        if (dryRun) {
            try {
                BatchRenameService::checkNewName(target);
                printLine(input, true, target, {});
            } catch (const Error &error) {
                printLine(input, false, {}, error.message());
                allOk = false;
            }
            continue;
        }
        try {
            printLine(input, true, service.renameFile(input, target), {});
        } catch (const Error &error) {
            printLine(input, false, {}, error.message());
            allOk = false;
        }
    }
    std::fflush(stdout);
    return allOk ? 0 : 1;
}

} // namespace kv::bench
