// SPDX-License-Identifier: MIT
// Runs Rename All over the rename tool's stored list, as the tool does, for the tests that kill it part-way:
// the settings and the list are those of the settings file given. It says on standard error "moved N" after each
// move it made, and, when asked to stop at move N ("noted": right after that move was noted, "moved": right
// after it was made), says "stopped" there and waits to be killed. "done" when the run ended.
//
// usage: rename_run_child SETTINGS_FILE [STOP_AT noted|moved]
#include "platform/Preferences.h"
#include "rename/BatchRenameService.h"
#include "rename/BatchRenameViewModel.h"

#include <QCoreApplication>
#include <QFuture>

#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

class StoppingService final : public kv::BatchRenameService {
public:
    StoppingService(int stopAt, QString when) : m_stopAt(stopAt), m_when(std::move(when)) {}

    QString renameFile(const QString& source, const QString& target, const BeforeMove& beforeMove) const override {
        const int move = ++m_moves;
        const bool stopHere = move == m_stopAt;
        const QString where = BatchRenameService::renameFile(source, target, [&](const QString& destination) {
            if (beforeMove)
                beforeMove(destination);
            if (stopHere && m_when == QLatin1String("noted"))
                waitForTheKill();
        });
        std::fprintf(stderr, "moved %d\n", move);
        std::fflush(stderr);
        if (stopHere && m_when == QLatin1String("moved"))
            waitForTheKill();
        return where;
    }

private:
    [[noreturn]] static void waitForTheKill() {
        std::fputs("stopped\n", stderr);
        std::fflush(stderr);
        for (;;)
            ::pause();
    }

    int m_stopAt;
    QString m_when;
    mutable std::atomic<int> m_moves{0};
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: rename_run_child SETTINGS_FILE [STOP_AT noted|moved]\n", stderr);
        return 2;
    }
    const int stopAt = argc > 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    const QString when = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    kv::SettingsPreferences preferences(QString::fromLocal8Bit(argv[1]));
    kv::BatchRenameViewModel model(preferences, std::make_shared<const StoppingService>(stopAt, when));
    model.renameAll().then(&app, [] {
        std::fputs("done\n", stderr);
        std::fflush(stderr);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
