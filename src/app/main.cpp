// SPDX-License-Identifier: MIT
#include "app/MainWindow.h"
#include "platform/Localization.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
    kv::installTranslations(app);

    kv::MainWindow window;
    window.show();
    return QApplication::exec();
}
