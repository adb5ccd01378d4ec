// SPDX-License-Identifier: MIT
#include "Help.h"

#include "JsonLines.h"

#include "dummy/DummyImageFormat.h"
#include "engine/ImageFormat.h"
#include "engine/ResizeTypes.h"
#include "rename/BatchRenameViewModel.h"
#include "schema/DummyDocumentFormat.h"

#include <QStringList>

#include <cstdio>

namespace kv::bench {
namespace {

// The raw values of `values`, in table order.
template <typename Values> QStringList rawValues(const Values& values) {
    // rawValue is called on each value in table order.
    QStringList names;
    for (const auto& value : values)
        names.append(rawValue(value));
    return names;
}

// Only the formats whose usesSchema equals `fromSchema` are kept, joined by "|", so the size-based
// and the row-based dummy forms get separate lists.
QString dummyDocumentFormats(bool fromSchema) {
    QStringList names;
    for (const DummyDocumentFormat format : allDummyDocumentFormats) {
        if (usesSchema(format) == fromSchema)
            names.append(rawValue(format));
    }
    return names.join(QLatin1Char('|'));
}

struct Command {
    const char* name;
    const char* what;
    // A form's continuation lines are padded to sit under the text after the command name.
    QString synopsis; // one line per form
};

QList<Command> commands() {
    // Rebuilt on each call; the resize and dummy synopses fill %1 to %3 from the format tables, so
    // the help follows those tables.
    return {
        {"compress", "makes each image smaller in its own format",
         QStringLiteral("kvengine compress FILE... [--quality Q] [--out DIR] [--replace]")},
        {"convert", "writes each image in another format",
         QStringLiteral("kvengine convert FILE... --to FORMAT [--quality Q] [--out DIR] [--replace] [--no-metadata]")},
        {"resize", "makes the sizes of a preset, or sizes of your own, from each image",
         QStringLiteral("kvengine resize FILE... --preset PRESET [--format FORMAT] [--quality Q] [--mode %1] [--out DIR]\n"
                        "                [--size NAME:WxH ...] [--background COLOUR]")
             .arg(rawValues(allResizeModes).join(QLatin1Char('|')))},
        {"rename", "renames the files one at a time, as the Batch Rename tool does",
         QStringLiteral("kvengine rename FILE... --template T | --pattern sequence|date|original [--prefix P] [--suffix S]\n"
                        "                [--start N] [--padding N] [--dry-run]")},
        {"dummy", "writes generated files of a given kind and size, one at a time",
         QStringLiteral("kvengine dummy --format %1 --size BYTES --out DIR [--files N]\n"
                        "kvengine dummy --format %2 --rows N [--schema FILE.json] --out DIR [--files N]\n"
                        "kvengine dummy --format %3 --width W --height H [--background #RRGGBB] --out DIR [--files N]")
             .arg(dummyDocumentFormats(false), dummyDocumentFormats(true), rawValues(allDummyImageFormats()).join(QLatin1Char('|')))},
    };
}

// `words` separated by spaces, each line after `indent` and no longer than `width`.
QString wrapped(const QStringList& words, const QString& indent, qsizetype width = 112) {
    // Starts with one empty line. A word moves to a new line when indent, line, space and word
    // together exceed `width`, but never leaves an empty line, so an over-long word stands alone.
    // With indent 2 and width 10, "abc" then "defg" gives 2+3+1+4=10, which is not over, so "abc
    // defg" stays on one line.
    QStringList lines{QString()};
    for (const QString& word : words) {
        if (!lines.last().isEmpty() && indent.size() + lines.last().size() + 1 + word.size() > width)
            lines.append(QString());
        lines.last() += (lines.last().isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // With no words the result is the indent alone.
    return indent + lines.join(QLatin1Char('\n') + indent);
}

// `names` as a list: "a, b, c".
QStringList listed(QStringList names) {
    // A comma goes on every name but the last: ["a","b","c"] becomes "a," "b," "c", and wrapping
    // then keeps each comma with its word.
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        names[i] += QLatin1Char(',');
    return names;
}

// Each line of `text` after `indent`.
QString indented(const QString& text, const char* indent) {
    // The indent goes in front of the first line and after every newline.
    return QLatin1String(indent) + QString(text).replace(QLatin1Char('\n'), QLatin1Char('\n') + QLatin1String(indent));
}

QString helpText() {
    QString text = QStringLiteral(
        "kvengine runs one engine service over files, the way the application does, and prints one JSON line per\n"
        "input on standard output: {\"input\",\"ok\",\"output\",\"outputs\",\"size\",\"error\"}. Everything else goes to\n"
        "standard error.\n"
        "\n"
        "usage: kvengine COMMAND ARGUMENTS...\n"
        "       kvengine --help | -h     this help (also after a command)\n"
        "\n"
        "Commands:\n");
    for (const Command& command : commands()) {
        // Each command's name and description line is followed by its forms, indented four spaces.
        text += QStringLiteral("  %1 - %2\n").arg(QLatin1String(command.name), QLatin1String(command.what));
        text += indented(command.synopsis, "    ") + QLatin1Char('\n');
    }
    QStringList placeholders;
    // The placeholder names are listed under --template, wrapped 25 spaces in, two columns past
    // the descriptions, which begin at column 23.
    for (const BatchRenameViewModel::PlaceholderInfo& info : BatchRenameViewModel::availablePlaceholders(true))
        placeholders.append(info.placeholder);
    // The five arguments fill %1 to %5 in order; the dummy list gives the document formats before
    // the image formats.
    text += QStringLiteral(
                "\n"
                "Options:\n"
                "  --quality Q          compress, convert, resize: 0 to 100\n"
                "  --out DIR            the output folder (compress, convert, resize: else the application's default)\n"
                "  --replace            compress, convert: the output takes the input's place\n"
                "  --to FORMAT          convert: the format to write\n"
                "  --no-metadata        convert: leaves the input's metadata out\n"
                "  --preset PRESET      resize: the set of sizes to make (custom when only --size is given)\n"
                "  --format FORMAT      resize: the format to write\n"
                "  --mode MODE          resize: how an image meets a size that differs in shape\n"
                "  --size NAME:WxH      resize: a size of your own, any number of times; NAME:Wx takes the height from\n"
                "                       the source, NAME:xH the width, NAME:@SCALE scales the source\n"
                "  --background COLOUR  resize, dummy: a colour name or #RRGGBB (resize: under transparent areas)\n"
                "  --template T         rename: the new name, with placeholders:\n"
                "%1\n"
                "  --pattern P          rename: a plain pattern instead of a template\n"
                "  --prefix P           rename: before the pattern's name\n"
                "  --suffix S           rename: after the pattern's name\n"
                "  --start N            rename: the first number, 1 to 9999\n"
                "  --padding N          rename: the digits of a number, 1 to 10\n"
                "  --dry-run            rename: only prints where each file would go\n"
                "  --format F           dummy: the kind of file\n"
                "  --size BYTES         dummy: the size of each document\n"
                "  --rows N             dummy: the rows of each table\n"
                "  --schema FILE.json   dummy: the columns of each table\n"
                "  --width W, --height H  dummy: the size of each image in pixels\n"
                "  --files N            dummy: how many files, 1 to 9999\n"
                "\n"
                "Resize presets (--preset):\n%2\n"
                "Resize modes (--mode):\n%3\n"
                "Image formats (convert --to, resize --format):\n%4\n"
                "Dummy formats (dummy --format):\n%5\n"
                "\n"
                "kvengine rename notes each move before it makes it, in Kestrovane/kvengine in the user's data folder;\n"
                "runs take turns there, and a run that has to wait says so on standard error. A file a killed run left\n"
                "under kestrovane-renaming-<name> is put right by the next run, which prints\n"
                "{\"input\",\"parked\",\"settled\",\"error\"} for it first.\n"
                "\n"
                "KVENGINE_PNG_CODING=LEVEL:none|all codes every PNG kept one way (zlib LEVEL 1 to 9; no row filter,\n"
                "or all of them) instead of searching for the smallest coding.\n"
                "\n"
                "Exit status: 0 when every input succeeded, 1 when any failed, 2 on a usage error.")
                .arg(wrapped(placeholders, QString(25, QLatin1Char(' '))),
                     wrapped(listed(rawValues(allResizePresets)), QStringLiteral("  ")),
                     wrapped(listed(rawValues(allResizeModes)), QStringLiteral("  ")),
                     wrapped(listed(rawValues(allImageFormats)), QStringLiteral("  ")),
                     wrapped(listed(rawValues(allDummyDocumentFormats) + rawValues(allDummyImageFormats())),
                             QStringLiteral("  ")));
    return text;
}

} // namespace

bool asksForHelp(const QString& argument) {
    // Only these two exact spellings count; "--HELP" or "-help" do not.
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

int usageError(const QString& command, const QString& problem) {
    QStringList synopses;
    // An empty command lists every form, a known command only its own, and an unknown name none.
    for (const Command& known : commands()) {
        if (command.isEmpty() || command == QLatin1String(known.name))
            synopses.append(known.synopsis);
    }
    const QString who = command.isEmpty() ? QStringLiteral("kvengine") : QStringLiteral("kvengine ") + command;
    // Written straight to standard error, since standard output carries only JSON lines.
    // Continuation lines get seven spaces so they sit under the text after "usage: ".
    std::fprintf(stderr, "%s: %s\nusage: %s\nkvengine --help lists every command, option, preset and format.\n",
                 qPrintable(who), qPrintable(problem),
                 qPrintable(synopses.join(QLatin1Char('\n')).replace(QLatin1Char('\n'), QStringLiteral("\n       "))));
    // 2 is the usage-error exit status given in the help text.
    return 2;
}

int printHelp() {
    // The help goes through jsonlines as UTF-8 text and the exit status is 0.
    jsonlines::writeText(helpText().toUtf8());
    return 0;
}

} // namespace kv::bench
