// SPDX-License-Identifier: MIT
#pragma once

#include "Help.h"

#include "engine/ProcessingTypes.h"
#include "platform/Resources.h"

#include <QFileInfo>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace kv::bench {

// A command line split into its options, in the order given, and its input files.
struct CommandLine {
    QList<std::pair<QString, QString>> options; // a flag has an empty value
    QStringList inputs;                         // absolute, so a name can never pass for an option later
};

// Splits `arguments`: each of `valueOptions` takes the next argument as its value, each of `flags` takes none,
// anything else starting with "--" is a problem, the rest are inputs. Returns the problem text or the line.
// Throws HelpAsked when --help or -h stands where an option may, wherever it is.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, const QStringList &valueOptions,
                                            const QStringList &flags, QString *problem);

// The path made absolute against the working folder as text, so that a name that is not UTF-8 keeps its bytes
// (QFileInfo would take a relative name through the system's encoding).
QString absolutePath(const QString &path);

// A finite number, or nothing.
std::optional<double> finiteNumber(const QString &text);

// The options compress and convert share: "--quality" (a number from 0 to 100), "--out" (made absolute) and
// "--replace". Returns the problem with the value, or nothing (also for an option that is not one of these).
template <typename Settings>
std::optional<QString> applySharedOption(const QString &option, const QString &value, Settings &settings) {
    if (option == QLatin1String("--quality")) {
        const auto quality = finiteNumber(value);
        if (!quality || *quality < 0 || *quality > 100)
            return QStringLiteral("--quality takes a number from 0 to 100");
        settings.quality = *quality;
    } else if (option == QLatin1String("--out")) {
        settings.outputFolder = absolutePath(value);
    } else if (option == QLatin1String("--replace")) {
        settings.replaceOriginal = true;
    }
    return std::nullopt;
}

// One JSON value as compact text.
QByteArray json(const QJsonValue &value);

// The resources the application would find, then build/Resources beside this command's folder, where the build
// keeps the programs the application runs.
Resources benchResources();

// What one input came to.
struct FileOutcome {
    bool ok = false;
    QStringList outputs;
    std::optional<qint64> size;   // bytes written; nothing when the input failed
    std::optional<QString> error; // nothing on success
    bool keptOriginal = false;    // compress: the result was not smaller, so the input's bytes were kept
};

// A compress or convert result as one input's outcome.
FileOutcome outcomeOf(const ProcessingResult &result);

// Runs `job` for every input at once on the shared job pool, as the workflows do, and prints one JSON line per
// input in input order: {"input","ok","output","outputs","size","error"}, keys in that order. An error thrown by
// the job becomes that input's failed line. Returns 0 when every input succeeded, 1 otherwise.
int runOnJobPool(const QStringList &inputs, const std::function<FileOutcome(const QString &input)> &job);
// As above, but one input at a time, each waited for before the next starts (as the dummy generator works).
int runInTurn(const QStringList &inputs, const std::function<FileOutcome(const QString &input)> &job);
// As runInTurn, the job told the input's place in `inputs` (the same file may be given twice).
int runEachInTurn(const QStringList &inputs, const std::function<FileOutcome(qsizetype index)> &job);
// Prints a line of another kind than an input's outcome, at once. Any thread; lines never interleave.
void printJsonLine(const QByteArray &json);
// For a run told to end, once its jobs were stopped: prints the line of every input not yet printed, in input
// order (an input whose job had not ended as failed, "stopped: quitting"); the run prints nothing after them.
// Any thread.
void printUnfinishedLines();

} // namespace kv::bench
