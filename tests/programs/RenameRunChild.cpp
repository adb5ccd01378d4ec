// SPDX-License-Identifier: MIT
// Runs Rename All over the rename tool's stored list, as the tool does, for the tests that kill it part-way:
// the settings and the list are those of the settings file given. It says on standard error "moved N" after each
// move it made, and, when asked to stop in move N, says "stopped" there and waits to be killed: "noted" right
// after the Kth step of that move was noted, "step" right after its Kth no-replace rename call returned (made or
// refused: a change of letter case parks the file first, then gives it its new name), "moved" right after the
// whole move was made. "done" when the run ended.
//
// usage: rename_run_child SETTINGS_FILE [STOP_AT noted|step|moved [K]]
#include "platform/Preferences.h"
#include "rename/BatchRenameService.h"
#include "rename/BatchRenameViewModel.h"
#include "rename/FileMoves.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFuture>

#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

[[noreturn]] void waitForTheKill() {
    std::fputs("stopped\n", stderr);
    std::fflush(stderr);
    for (;;)
        ::pause();
}

// Where the run stops, and how far it got.
struct StopPoint {
    int move = 0; // 1-based; 0 never stops
    QString when;
    int count = 1; // the Kth note or system call of that move
    std::atomic<int> moves{0};
    std::atomic<int> notes{0};
    std::atomic<int> calls{0};

    bool inStoppingMove() const { return moves.load() == move; }
};

kv::FileMoveCalls stoppingCalls(const std::shared_ptr<StopPoint>& stop) {
    kv::FileMoveCalls calls = kv::FileMoveCalls::system();
    calls.renameNoReplace = [stop, plain = calls.renameNoReplace](const char* from, const char* to) {
        const int result = plain(from, to);
        if (stop->inStoppingMove() && stop->when == QLatin1String("step") && ++stop->calls == stop->count)
            waitForTheKill();
        return result;
    };
    return calls;
}

class StoppingService final : public kv::BatchRenameService {
public:
    explicit StoppingService(std::shared_ptr<StopPoint> stop)
        : BatchRenameService([] { return QDateTime::currentDateTime(); }, stoppingCalls(stop)), m_stop(std::move(stop)) {}

    QString renameFile(const QString& source, const QString& target, const BeforeMove& beforeMove) const override {
        const int move = ++m_stop->moves;
        const bool stopHere = move == m_stop->move;
        const QString where = BatchRenameService::renameFile(source, target, [&](const MoveStep& step) {
            if (beforeMove)
                beforeMove(step);
            if (stopHere && m_stop->when == QLatin1String("noted") && ++m_stop->notes == m_stop->count)
                waitForTheKill();
        });
        std::fprintf(stderr, "moved %d\n", move);
        std::fflush(stderr);
        if (stopHere && m_stop->when == QLatin1String("moved"))
            waitForTheKill();
        return where;
    }

private:
    std::shared_ptr<StopPoint> m_stop;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: rename_run_child SETTINGS_FILE [STOP_AT noted|step|moved [K]]\n", stderr);
        return 2;
    }
    auto stop = std::make_shared<StopPoint>();
    if (argc > 3) {
        stop->move = QString::fromLocal8Bit(argv[2]).toInt();
        stop->when = QString::fromLocal8Bit(argv[3]);
    }
    if (argc > 4)
        stop->count = QString::fromLocal8Bit(argv[4]).toInt();
    kv::SettingsPreferences preferences(QString::fromLocal8Bit(argv[1]));
    kv::BatchRenameViewModel model(preferences, std::make_shared<const StoppingService>(stop));
    model.renameAll().then(&app, [] {
        std::fputs("done\n", stderr);
        std::fflush(stderr);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
