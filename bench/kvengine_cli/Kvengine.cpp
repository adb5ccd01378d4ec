// SPDX-License-Identifier: MIT
#include "Kvengine.h"

#include "CommandSupport.h"
#include "Commands.h"
#include "Help.h"
#include "JsonLines.h"
#include "platform/JobPool.h"
#include "platform/Leftovers.h"
#include "platform/Localization.h"
#include "platform/PathBytes.h"
#include "platform/Quitting.h"
#include "platform/TemporaryLedger.h"
#include "platform/images/PngEncoder.h"
#include "platform/images/SvgRasterizer.h"
#include "rename/BatchRenameService.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// KVENGINE_PNG_CODING=LEVEL:none|all (e.g. 6:none, libvips' default; 7:all, ImageMagick's) has every PNG that
// is kept coded one way, at that zlib level with no row filter or libpng's adaptive ones, instead of our search
// for the smallest coding (working PNGs for pngquant stay fast): benches set it to compare our writer with
// another at the same effort. False when it is malformed.
bool applyPngCoding() {
    const QByteArray value = qgetenv("KVENGINE_PNG_CODING");
    if (value.isEmpty())
        return true;
    const QList<QByteArray> parts = value.split(':');
    bool ok = false;
    const int level = parts.value(0).toInt(&ok);
    if (parts.size() != 2 || !ok || level < 1 || level > 9 || (parts[1] != "none" && parts[1] != "all"))
        return false;
    kv::images::codeEveryPngOneWay(level, parts[1] == "all");
    return true;
}

} // namespace

namespace kv::bench {

int runKvengine(int argc, char* argv[], const BatchRenameService& renames) {
    // Standard output is for the JSON lines alone; everything else is written to standard error.
    jsonlines::takeStandardOutput();
    // The image engine draws into images only: a core application starts without loading a platform plugin or
    // fonts, so a one-file run spends its time on the file. Placeholder images of dummy files draw text.
    const bool drawsText = argc > 1 && std::strcmp(argv[1], "dummy") == 0;
    if (drawsText && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application =
        drawsText ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    installTranslations(app);
    // Drawings are drawn by the svgrender program of the resource folder this command finds its tools in.
    SvgRasterizer::setProgram(benchResources().toolPath(QStringLiteral("svgrender")));
    // From argv itself (which the application has cleared of Qt's own options): a file name that is not UTF-8
    // keeps its bytes.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(pathFromBytes(QByteArray(argv[i])));
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (asksForHelp(command))
        return printHelp();
    if (command.isEmpty())
        return usageError(QString(), QStringLiteral("no command given"));
    if (!applyPngCoding()) {
        std::fprintf(stderr, "KVENGINE_PNG_CODING is LEVEL:none or LEVEL:all, LEVEL from 1 to 9\n");
        return 2;
    }

    // Its temporaries are recorded where the application looks for what killed runs left; told to end (Ctrl+C,
    // SIGTERM), it stops writing and removes them before it goes.
    TemporaryLedger::process().keepRecordIn(leftovers::recordFolder());
    quitting::onTerminationSignal([](int signal) {
        quitting::stopNow(jobPool(), std::chrono::seconds(3));
        printUnfinishedLines(); // every input given gets its line, also when the run is cut short
        ::_exit(128 + signal);
    });
    const auto finish = [](int status) {
        TemporaryLedger::process().closeRecord();
        return status;
    };
    try {
        if (command == QLatin1String("compress"))
            return finish(runCompress(arguments));
        if (command == QLatin1String("convert"))
            return finish(runConvert(arguments));
        if (command == QLatin1String("resize"))
            return finish(runResize(arguments));
        if (command == QLatin1String("rename"))
            return finish(runRename(arguments, renames));
        if (command == QLatin1String("dummy"))
            return finish(runDummy(arguments));
    } catch (const HelpAsked&) {
        return finish(printHelp()); // asked before any work began
    }
    return finish(usageError(QString(), QStringLiteral("unknown command ") + command));
}

} // namespace bench
