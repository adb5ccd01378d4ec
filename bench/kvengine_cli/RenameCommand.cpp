// SPDX-License-Identifier: MIT
// kvengine rename FILE... --template T | --pattern sequence|date|original [--prefix P] [--suffix S] [--start N]
//                         [--padding N] [--dry-run]
// Runs the rename service as the rename tool does: every file's metadata first (on the job pool, for
// templates), then the new names of the whole list, then the moves one file at a time in list order. Prints the
// JSON line of each input as soon as its move is made, {"input","ok","output","outputs","size","error"}:
// "output" is where the file now lives, or with --dry-run where it would go.
//
// Each move is noted before it is made, as the tool notes its list's (RenameNotes). A change of letter case parks
// the file between its two steps under a visible name that says so (BatchRenameService::parkingNames); should a
// run be killed, the next one first settles every file the killed one had on the move, whatever files it is given,
// as the tool settles a noted move: the file takes its new name, else its old one, else a free variant of the new
// one. A file found parked gets a line {"input","parked","settled","error"} before any input's, "settled" being
// where it now is (null, with the error, when it could go nowhere). An input naming a settled file (its old name,
// or the parking name it was found under, as a glob lists it) is not renamed by this run's names: its line says
// where the file now is, unless the file is back at its old name, which is then renamed as any other. Only a note
// makes a file parked: a file of the person's own named like a parking name is an input like any other. A dry run
// moves nothing, so it neither notes nor settles. Given no files, a run still settles: it exits 0 when it put
// files back (1 when one could go nowhere), and only with nothing to put back is it a usage error.
#include "CommandSupport.h"
#include "Commands.h"
#include "RenameNotes.h"

#include "platform/JobPool.h"
#include "platform/PathBytes.h"
#include "rename/BatchRenameService.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace kv::bench {
namespace {

int usage(const QString &problem) { return usageError(QStringLiteral("rename"), problem); }

// An input as the list holds it: the file at its path, or why it cannot be read. Every input keeps its place, so
// that a run given the same files again numbers each as before.
struct Listed {
    FileItem item;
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
        entry.unreadable = error == ENOENT || error == ENOTDIR ? RenameError(RenameError::Case::FileNotFound).message()
                                                               : QString::fromLocal8Bit(std::strerror(error));
        return entry;
    }
    entry.item.size = st.st_size;
    return entry;
}

FileOutcome movedTo(const QString &location) { return {true, {location}, std::nullopt, std::nullopt}; }

// What settling a killed run's moves came to.
struct Settling {
    QHash<QString, FileOutcome> byInput; // the outcome of each input that names a settled file not to be renamed
    int printed = 0;                     // the files found parked, each given its line
    bool allPlaced = true;               // every one of them found a name
};

// Settles what a killed run left on the move and prints a line for each file found parked.
Settling settleKilledRun(RenameNotes &notes) {
    Settling settling;
    for (const RenameNotes::Settled &settled : notes.settleKilledRun()) {
        const StoredFileList::NotedMove &move = settled.move;
        if (!settled.atOldName)
            settling.byInput.insert(move.from, settled.outcome);
        if (!settled.wasParked)
            continue;
        settling.byInput.insert(move.parkedAt, settled.outcome);
        const bool lost = !settled.outcome.ok;
        printJsonLine("{\"input\":" + json(move.from) + ",\"parked\":" + json(move.parkedAt) + ",\"settled\":"
                      + json(lost ? QJsonValue() : QJsonValue(settled.outcome.outputs.first())) + ",\"error\":"
                      + json(lost ? QJsonValue(*settled.outcome.error) : QJsonValue()) + "}");
        ++settling.printed;
        settling.allPlaced = settling.allPlaced && !lost;
    }
    return settling;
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
    if (line->inputs.isEmpty() && dryRun)
        return usage(QStringLiteral("no input files"));

    // Settled first, also when no input is left to name (a glob that finds every file parked), so that the list
    // sees each file where it now is.
    std::optional<RenameNotes> notes;
    Settling settling;
    if (!dryRun) {
        notes.emplace();
        settling = settleKilledRun(*notes);
    }
    if (line->inputs.isEmpty()) {
        notes->end();
        if (settling.printed == 0)
            return usage(QStringLiteral("no input files"));
        // The files put back were this run's work: a person sees them on their lines, and the status tells of them.
        std::fprintf(stderr, "kvengine rename: no input files to rename\n");
        return settling.allPlaced ? 0 : 1;
    }
    const QHash<QString, FileOutcome> &settledInputs = settling.byInput;

    // The list as the tool would hold it, in the order given.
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
                return std::pair<QUuid, std::optional<ImageMetadata>>(entry.item.id,
                                                                      service.extractMetadata(entry.item.path));
            });
        for (const auto &[id, values] : read)
            if (values)
                metadata.insert(id, *values);
    }
    const QStringList names = service.generateNewNames(files, settings, metadata);

    if (notes)
        notes->begin(files);
    const QStringList &inputs = line->inputs;
    const int status = runEachInTurn(inputs, [&](qsizetype index) -> FileOutcome {
        const QString &input = inputs[index];
        if (const auto settled = settledInputs.constFind(input); settled != settledInputs.cend())
            return *settled;
        const Listed &entry = items[index];
        if (entry.unreadable)
            return {false, {}, std::nullopt, *entry.unreadable};
        const QString target = input.left(input.lastIndexOf(QLatin1Char('/')) + 1) + names[index];
        if (!notes) {
            BatchRenameService::checkNewName(target);
            return movedTo(target);
        }
        return movedTo(notes->rename(service, entry.item, target));
    });
    if (notes)
        notes->end();
    return status;
}

} // namespace kv::bench
