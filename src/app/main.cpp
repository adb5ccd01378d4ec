// SPDX-License-Identifier: MIT
#include "app/KestrovaneApp.h"
#include "app/LeftoverSweep.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "widgets/FileRevealer.h"

#include <QApplication>
#include <QPalette>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kestrovane"));
    kv::installTranslations(app);

    // One accent colour for selections and highlights throughout.
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Highlight, QColor(0, 122, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);

    auto preferences = std::make_unique<kv::SettingsPreferences>();
    // Temporaries a killed or interrupted earlier run left behind go, away from the window.
    kv::leftoversweep::start(*preferences);
    kv::KestrovaneApp kestrovane(std::move(preferences), std::make_unique<kv::DesktopFileRevealer>());
    kestrovane.newWindow();
    return QApplication::exec();
}
