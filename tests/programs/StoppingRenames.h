// SPDX-License-Identifier: MIT
// A rename service that stops where a test asks, for the test programs that rename in a process of their own and
// are killed there outright. It says on standard error "moved N" after each move it made, and, when asked to stop
// in move N, says "stopped" there and waits to be killed: "noted" right after the Kth step of that move was told
// (the moment a note of it is on disk), "step" right after its Kth no-replace rename call returned (made or
// refused: a change of letter case parks the file first, then gives it its new name), "moved" right after the
// whole move was made.
#pragma once

#include "rename/BatchRenameService.h"
#include "rename/FileMoves.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace kv::test {

[[noreturn]] inline void waitForTheKill() {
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

    // From the arguments MOVE WHEN [K] (absent ones leave it never stopping).
    static std::shared_ptr<StopPoint> from(const char* move, const char* when, const char* count) {
        auto stop = std::make_shared<StopPoint>();
        if (move != nullptr && when != nullptr) {
            stop->move = QString::fromLocal8Bit(move).toInt();
            stop->when = QString::fromLocal8Bit(when);
        }
        if (count != nullptr)
            stop->count = QString::fromLocal8Bit(count).toInt();
        return stop;
    }
    bool inStoppingMove() const { return moves.load() == move; }
};

inline FileMoveCalls stoppingCalls(const std::shared_ptr<StopPoint>& stop) {
    FileMoveCalls calls = FileMoveCalls::system();
    calls.renameNoReplace = [stop, plain = calls.renameNoReplace](const char* from, const char* to) {
        const int result = plain(from, to);
        if (stop->inStoppingMove() && stop->when == QLatin1String("step") && ++stop->calls == stop->count)
            waitForTheKill();
        return result;
    };
    return calls;
}

class StoppingService final : public BatchRenameService {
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

} // namespace kv::test
