// SPDX-License-Identifier: MIT
#include "Commands.h"
#include "platform/Localization.h"

#include <QCoreApplication>

#include <cstdio>

// The engine draws into images only and needs no window system: a core application starts without loading a
// platform plugin or fonts, so a one-file run spends its time on the file.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    kv::installTranslations(app);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (command == QLatin1String("compress"))
        return kv::bench::runCompress(arguments);
    if (command == QLatin1String("convert"))
        return kv::bench::runConvert(arguments);
    if (command == QLatin1String("resize"))
        return kv::bench::runResize(arguments);
    std::fprintf(stderr, "usage: kvengine compress|convert|resize FILE... [options]\n");
    return 2;
}
