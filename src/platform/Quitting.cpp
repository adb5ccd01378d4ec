// SPDX-License-Identifier: MIT
#include "platform/Quitting.h"

#include "platform/PlatformError.h"
#include "platform/TemporaryLedger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace kv::quitting {
namespace {

std::atomic<bool> g_started{false};
std::atomic<bool> g_writingStopped{false};
thread_local unsigned t_refused = 0;

// Outcomes that jobs posted to this thread's objects (their continuations and start notices).
void deliverPosted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

// Waits up to `limit` for the pool to run dry, delivering what its jobs post meanwhile (a delivered outcome may
// queue another job, which then passes over its work). Whether it ran dry.
bool settle(QThreadPool& pool, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        deliverPosted();
        if (pool.waitForDone(0)) {
            deliverPosted();
            if (pool.waitForDone(0))
                return true;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pool.waitForDone(int(std::min<qint64>(left.count(), 20)));
    }
}

QStringList removeTemporaries() {
    TemporaryLedger& ledger = TemporaryLedger::process();
    const QStringList removed = ledger.removeAll();
    ledger.closeRecord();
    return removed;
}

int g_signalPipe[2] = {-1, -1};

void onSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!::write(g_signalPipe[1], &number, 1);
}

} // namespace

bool started() { return g_started.load(std::memory_order_acquire); }
bool writingStopped() { return g_writingStopped.load(std::memory_order_acquire); }

void checkWriting(const QString& path) {
    if (!writingStopped())
        return;
    noteRefused();
    throw PlatformError::fromErrno(QStringLiteral("Cannot write \"%1\"").arg(path), ECANCELED);
}

void noteRefused() { ++t_refused; }

RefusalWatch::RefusalWatch() : m_before(t_refused) {}

bool RefusalWatch::refused() const { return t_refused != m_before; }

QStringList finishJobs(QThreadPool& pool, Timing timing) {
    g_started.store(true, std::memory_order_release);
    const bool finished = settle(pool, timing.grace);
    g_writingStopped.store(true, std::memory_order_release);
    if (!finished)
        settle(pool, timing.stopWait);
    return removeTemporaries();
}

QStringList stopNow(QThreadPool& pool, std::chrono::milliseconds stopWait) {
    g_started.store(true, std::memory_order_release);
    g_writingStopped.store(true, std::memory_order_release);
    pool.waitForDone(int(stopWait.count()));
    return removeTemporaries();
}

void onTerminationSignal(std::function<void(int signal)> act) {
    static std::once_flag once;
    std::call_once(once, [&act] {
        if (::pipe2(g_signalPipe, O_CLOEXEC) != 0)
            return;
        // The handler only writes the signal's number; the work is done on a thread where anything may be called.
        std::thread([act = std::move(act)] {
            bool acted = false;
            for (;;) {
                unsigned char number = 0;
                const ssize_t n = ::read(g_signalPipe[0], &number, 1);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n != 1)
                    return;
                // A second signal while the first is handled ends the process at once.
                if (acted)
                    std::_Exit(128 + number);
                acted = true;
                act(number);
            }
        }).detach();
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
        // A closed terminal ends the process as the session's end does, unless it was started to outlive its
        // terminal (nohup leaves the signal ignored).
        struct sigaction hangup {};
        if (::sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
            ::sigaction(SIGHUP, &action, nullptr);
    });
}

void resetForTests() {
    g_started.store(false, std::memory_order_release);
    g_writingStopped.store(false, std::memory_order_release);
}

} // namespace kv::quitting
