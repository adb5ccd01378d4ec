// SPDX-License-Identifier: MIT
#include "Commands.h"
#include "platform/Localization.h"
#include "platform/PathBytes.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    // The image engine draws into images only: a core application starts without loading a platform plugin or
    // fonts, so a one-file run spends its time on the file. Placeholder images of dummy files draw text.
    const bool drawsText = argc > 1 && std::strcmp(argv[1], "dummy") == 0;
    if (drawsText && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application =
        drawsText ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    kv::installTranslations(app);
    // From argv itself (which the application has cleared of Qt's own options): a file name that is not UTF-8
    // keeps its bytes.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(kv::pathFromBytes(QByteArray(argv[i])));
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (command == QLatin1String("compress"))
        return kv::bench::runCompress(arguments);
    if (command == QLatin1String("convert"))
        return kv::bench::runConvert(arguments);
    if (command == QLatin1String("resize"))
        return kv::bench::runResize(arguments);
    if (command == QLatin1String("rename"))
        return kv::bench::runRename(arguments);
    if (command == QLatin1String("dummy"))
        return kv::bench::runDummy(arguments);
    std::fprintf(stderr, "usage: kvengine compress|convert|resize|rename FILE... [options] | dummy [options]\n");
    return 2;
}
