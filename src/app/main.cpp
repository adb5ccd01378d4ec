// SPDX-License-Identifier: MIT
#include "app/KestrovaneApp.h"
#include "platform/JobPool.h"
#include "platform/Leftovers.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/Quitting.h"
#include "platform/TemporaryLedger.h"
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

    // Every temporary this run makes is recorded, so that a later start removes what a kill leaves, and only
    // that; then what runs that died left behind goes, away from the window.
    const QString records = kv::leftovers::recordFolder();
    kv::TemporaryLedger::process().keepRecordIn(records);
    kv::leftovers::removeAbandonedInBackground(records);
    // Told to end (a terminal's Ctrl+C, the session ending), it quits as through the menu.
    kv::quitting::onTerminationSignal(
        [](int) { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });

    kv::KestrovaneApp kestrovane(std::make_unique<kv::SettingsPreferences>(),
                                 std::make_unique<kv::DesktopFileRevealer>());
    kestrovane.newWindow();
    const int status = QApplication::exec();
    // Jobs under way get a moment to finish and be recorded in their lists; the rest stop, and no temporary
    // of ours stays behind.
    kv::quitting::finishJobs(kv::jobPool());
    return status;
}
