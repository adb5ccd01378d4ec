// SPDX-License-Identifier: MIT
// Runs Rename All over the rename tool's stored list, as the tool does, for the tests that kill it part-way:
// the settings and the list are those of the settings file given. It stops where StoppingRenames.h says ("noted":
// the step's note is on disk), and says "done" when the run ended.
//
// usage: rename_run_child SETTINGS_FILE [STOP_AT noted|step|moved [K]]
#include "StoppingRenames.h"

#include "platform/Preferences.h"
#include "rename/BatchRenameViewModel.h"

#include <QCoreApplication>
#include <QFuture>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: rename_run_child SETTINGS_FILE [STOP_AT noted|step|moved [K]]\n", stderr);
        return 2;
    }
    const auto stop = kv::test::StopPoint::from(argc > 3 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr,
                                                argc > 4 ? argv[4] : nullptr);
    kv::SettingsPreferences preferences(QString::fromLocal8Bit(argv[1]));
    kv::BatchRenameViewModel model(preferences, std::make_shared<const kv::test::StoppingService>(stop));
    model.renameAll().then(&app, [] {
        std::fputs("done\n", stderr);
        std::fflush(stderr);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
