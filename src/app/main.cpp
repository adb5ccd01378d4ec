// SPDX-License-Identifier: MIT
#include "app/KestrovaneApp.h"
#include "app/LostDisplay.h"
#include "app/SingleOwner.h"
#include "platform/CrashRecord.h"
#include "platform/JobPool.h"
#include "platform/Leftovers.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/Quitting.h"
#include "platform/TemporaryLedger.h"
#include "widgets/FileRevealer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>

#include <chrono>

namespace {

// How long a launch waits for the owner of the lists to answer: 15 s, or what KESTROVANE_LAUNCH_PATIENCE_MS says
// (tests that start launches together on a busy machine give an owner that is still starting longer).
std::chrono::milliseconds launchPatience() {
    bool set = false;
    const int given = qEnvironmentVariableIntValue("KESTROVANE_LAUNCH_PATIENCE_MS", &set);
    return set && given > 0 ? std::chrono::milliseconds(given) : std::chrono::seconds(15);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrovane"));
    QApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kestrovane"));
    kv::installTranslations(app);

    // One process owns the stored lists and runs their pending entries; a later launch asks it for a new window
    // and ends without touching them.
    kv::SingleOwner::Claim claim = kv::SingleOwner::Claim::Owner;
    const std::unique_ptr<kv::SingleOwner> owner = kv::SingleOwner::claim(
        kv::SingleOwner::placesFor(kv::SettingsPreferences::storeFolder()), claim, launchPatience());
    if (claim == kv::SingleOwner::Claim::HandedOver)
        return 0;
    if (claim == kv::SingleOwner::Claim::NoAnswer) {
        QMessageBox::warning(nullptr, QApplication::applicationDisplayName(), kv::L("app_running_without_answer"));
        return 1;
    }

    // A crash of this run is recorded beside the lists, whose notes name the run: a file whose work crashes the
    // app is known at the next start, while a kill or a lost display counts nothing against the file under way.
    kv::crashes::recordIn(kv::SettingsPreferences::storeFolder() + QStringLiteral("/lists"));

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
    // Told to end (a terminal's Ctrl+C, a closed terminal, the session ending), it quits as through the menu.
    kv::quitting::onTerminationSignal(
        [](int) { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
    // A lost display leaves no event loop to quit through: the jobs stop where they are and the process ends at
    // once, without the exit() that would destroy static objects under them.
    kv::lostdisplay::endOrderly(kv::jobPool());

    kv::KestrovaneApp kestrovane(std::make_unique<kv::SettingsPreferences>(),
                                 std::make_unique<kv::DesktopFileRevealer>());
    owner->onNewWindowRequest([&kestrovane] {
        kv::log::typed(kv::log::Marker::Step, "KestrovaneApp", QStringLiteral("another launch asked for a window"));
        kestrovane.newWindow();
    });
    kestrovane.newWindow();
    const int status = QApplication::exec();
    // Windows open no more: a launch from now on waits until this process has let go of the lists.
    owner->stopListening();
    // Jobs under way get a moment to finish and be recorded in their lists; the rest stop, and no temporary
    // of ours stays behind.
    kv::quitting::finishJobs(kv::jobPool());
    return status;
}
