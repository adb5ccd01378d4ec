// SPDX-License-Identifier: MIT
// kvengine rename FILE... --template T | --pattern sequence|date|original [--prefix P] [--suffix S] [--start N]
//                         [--padding N] [--dry-run]
// Runs the rename service as the rename tool does: every file's metadata first (on the job pool, for
// templates), then the new names of the whole list, then the moves one file at a time in list order. Prints the
// JSON line of each input as soon as its move is made, {"input","ok","output","outputs","size","error"}:
// "output" is where the file now lives, or with --dry-run where it would go.
//
// It keeps no notes. A change of letter case parks the file between its two steps under a visible name that says
// so (BatchRenameService::parkingNames); a later run given a file that a killed run left there settles it first,
// as the tool settles a noted move: the file takes its new name, else its old one, else a free variant of the new
// one. Such a file gets a line {"input","parked","settled","error"} before its own, "settled" being where it now
// is (null, with the error, when it could go nowhere).
#include "CommandSupport.h"
#include "Commands.h"

#include "platform/Error.h"
#include "platform/JobPool.h"
#include "platform/PathBytes.h"
#include "rename/BatchRenameService.h"
#include "rename/NotedRenames.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kv::bench {
namespace {

int usage(const QString &problem) {
    return usageError("rename", problem,
                      "kvengine rename FILE... --template T | --pattern sequence|date|original [--prefix P] "
                      "[--suffix S] [--start N] [--padding N] [--dry-run]");
}

// An input as the list holds it: the file at its path, or where a killed run left it parked, or why it cannot
// be read. Every input keeps its place, so that a run given the same files again numbers each as before.
struct Listed {
    FileItem item;
    QString parkedAt; // empty unless the file is parked
    std::optional<QString> unreadable;
};

Listed listed(const QString &path) {
    Listed entry;
    entry.item.name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    entry.item.path = path;
    entry.item.sourceURLPath = path;
    struct stat st {};
    if (::lstat(pathBytes(path).constData(), &st) != 0) {
        const int error = errno;
        const std::optional<QString> parked = BatchRenameService::findParked(path);
        if (!parked || ::lstat(pathBytes(*parked).constData(), &st) != 0) {
            entry.unreadable = error == ENOENT || error == ENOTDIR
                                   ? RenameError(RenameError::Case::FileNotFound).message()
                                   : QString::fromLocal8Bit(std::strerror(error));
            return entry;
        }
        entry.parkedAt = *parked;
    }
    entry.item.size = st.st_size;
    return entry;
}

FileOutcome movedTo(const QString &location) { return {true, {location}, std::nullopt, std::nullopt}; }

// Gives the file parked at `parkedAt` a name again before its move: its new name `target`, else its old one
// `input`, else a free variant of the new one. Prints where it went. Returns the outcome of the input when that
// settled it (moved, or lost), nothing when the file is back at `input` to be moved as any other.
std::optional<FileOutcome> settleParked(const QString &input, const QString &target, const QString &parkedAt) {
    FileItem entry;
    entry.path = input;
    std::optional<FileOutcome> outcome;
    if (input == target) {
        try {
            outcome = movedTo(BatchRenameService::unparkToFreeName(parkedAt, input, input, FileMoveCalls::system(), {}));
        } catch (const Error &error) {
            outcome = FileOutcome{false, {}, std::nullopt, error.message()};
        }
    } else {
        switch (NotedRenames::settle(entry, {input, target, parkedAt})) {
        case NotedRenames::Settled::NotMoved: break;
        case NotedRenames::Settled::Moved: outcome = movedTo(entry.path); break;
        case NotedRenames::Settled::Lost:
            outcome = FileOutcome{false, {}, std::nullopt, entry.status.errorMessage()};
            break;
        }
    }
    const bool lost = outcome && !outcome->ok;
    printJsonLine("{\"input\":" + json(input) + ",\"parked\":" + json(parkedAt)
                  + ",\"settled\":" + json(lost ? QJsonValue() : QJsonValue(outcome ? outcome->outputs.first() : input))
                  + ",\"error\":" + json(lost ? QJsonValue(*outcome->error) : QJsonValue()) + "}");
    return outcome;
}

std::optional<int> wholeNumber(const QString &text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= low && value <= high ? std::optional(value) : std::nullopt;
}

} // namespace

int runRename(const QStringList &arguments, const BatchRenameService &service) {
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

    // The list as the tool would hold it, in the order given: each file where it is (parked, if it is).
    QList<Listed> items;
    QList<FileItem> files;
    for (const QString &input : line->inputs) {
        items.append(listed(input));
        files.append(items.last().item);
    }

    QHash<QUuid, ImageMetadata> metadata;
    if (settings.pattern == RenamePattern::Template) {
        const QList<std::pair<QUuid, std::optional<ImageMetadata>>> read = QtConcurrent::blockingMapped(
            &jobPool(), items, [&service](const Listed &entry) {
                if (entry.unreadable)
                    return std::pair<QUuid, std::optional<ImageMetadata>>(entry.item.id, std::nullopt);
                const QString &at = entry.parkedAt.isEmpty() ? entry.item.path : entry.parkedAt;
                return std::pair<QUuid, std::optional<ImageMetadata>>(entry.item.id, service.extractMetadata(at));
            });
        for (const auto &[id, values] : read)
            if (values)
                metadata.insert(id, *values);
    }
    const QStringList names = service.generateNewNames(files, settings, metadata);

    const QStringList &inputs = line->inputs;
    return runEachInTurn(inputs, [&](qsizetype index) -> FileOutcome {
        const QString &input = inputs[index];
        const Listed &entry = items[index];
        if (entry.unreadable)
            return {false, {}, std::nullopt, *entry.unreadable};
        const QString target = input.left(input.lastIndexOf(QLatin1Char('/')) + 1) + names[index];
        if (dryRun) {
            BatchRenameService::checkNewName(target);
            return movedTo(target);
        }
        if (!entry.parkedAt.isEmpty()) {
            if (std::optional<FileOutcome> settled = settleParked(input, target, entry.parkedAt))
                return *settled;
        }
        return movedTo(service.renameFile(input, target));
    });
}

} // namespace kv::bench
