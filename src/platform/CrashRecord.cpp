// SPDX-License-Identifier: MIT
#include "platform/CrashRecord.h"

#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>

namespace kv::crashes {
namespace {

constexpr int recordedSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
constexpr int signalCount = int(std::size(recordedSignals));
// The record keeps the latest crashes only: a run's notes are read at the next start of each tool, and a note of a
// run no longer recorded counts nothing (its file runs again).
constexpr qsizetype keptCrashes = 64;
// Room for the handlers on a thread's own stack, and for the default action or a handler chained to after them.
constexpr size_t handlerStackSize = 128 * 1024;

std::atomic<Run> g_run{0};
std::mutex g_crashedMutex;
QSet<Run> g_crashed;

// What the handlers use; set before they are installed, never changed after.
int g_recordFd = -1;
char g_linePrefix[32]; // "<run> "
size_t g_linePrefixLength = 0;
struct sigaction g_previous[signalCount];
std::atomic<bool> g_exiting{false};

Run newRun() { return firstRun + QRandomGenerator::system()->generate64() % (Run(1) << 40); }

// Writes `value` in decimal at `out`; returns the length. Async-signal-safe.
size_t writeDecimal(char* out, quint64 value) {
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    return count;
}

// Only async-signal-safe calls from here on: the process may be anywhere, holding any lock.
void onCrash(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    int index = 0;
    while (index < signalCount && recordedSignals[index] != signal)
        ++index;
    if (g_recordFd >= 0 && !g_exiting.load(std::memory_order_relaxed)) {
        char line[64];
        std::memcpy(line, g_linePrefix, g_linePrefixLength);
        size_t length = g_linePrefixLength;
        length += writeDecimal(line + length, quint64(signal));
        line[length++] = '\n';
        (void)!::write(g_recordFd, line, length);
    }
    // The handler that was there before takes the signal from here (SA_RESETHAND already put back the default,
    // which stands when there was none). A fault comes again by itself when the faulting instruction runs again
    // on return, with what the system said about it; a signal that was sent (raise, abort, kill) is sent again,
    // and arrives once this handler returns.
    if (index < signalCount)
        ::sigaction(signal, &g_previous[index], nullptr);
    if (!info || info->si_code <= 0)
        ::raise(signal);
    errno = savedErrno;
}

// The handlers' stack of one thread, given up with the thread.
struct ThreadStack {
    char* memory = nullptr;
    ~ThreadStack() {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::free(memory);
    }
};
thread_local ThreadStack t_stack;

// Reads the runs the record file names, and cuts it to the latest when it has grown past them. `torn`: its last
// line has no end (a crash was cut short as it wrote), and the next line must not be taken as part of it.
QSet<Run> readRecord(const QString& path, bool& torn) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray contents = file.readAll();
    file.close();
    torn = !contents.isEmpty() && !contents.endsWith('\n');
    const QList<QByteArray> lines = contents.split('\n');
    QList<QByteArray> kept;
    QSet<Run> runs;
    for (const QByteArray& line : std::as_const(lines)) {
        bool ok = false;
        const Run run = line.left(line.indexOf(' ')).toULongLong(&ok);
        // A line a crash cut short, or anything else not as written here, says nothing.
        if (!ok || run < firstRun || !line.contains(' '))
            continue;
        runs.insert(run);
        kept.append(line);
    }
    if (kept.size() > keptCrashes) {
        kept = kept.mid(kept.size() - keptCrashes);
        QSaveFile cut(path);
        if (cut.open(QIODevice::WriteOnly)) {
            for (const QByteArray& line : std::as_const(kept))
                cut.write(line + '\n');
            if (cut.commit())
                torn = false;
        }
    }
    return runs;
}

} // namespace

Run thisRun() {
    Run run = g_run.load(std::memory_order_acquire);
    if (run != 0)
        return run;
    const Run made = newRun();
    return g_run.compare_exchange_strong(run, made, std::memory_order_acq_rel) ? made : run;
}

QString recordFile(const QString& folder) { return folder + QStringLiteral("/crashed_runs"); }

bool recordIn(const QString& folder) {
    static std::once_flag once;
    bool recording = false;
    std::call_once(once, [&] {
        QDir().mkpath(folder);
        const QString path = recordFile(folder);
        bool torn = false;
        const QSet<Run> crashedBefore = readRecord(path, torn);
        {
            const std::lock_guard lock(g_crashedMutex);
            g_crashed = crashedBefore;
        }
        g_recordFd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (g_recordFd < 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            log::line(QStringLiteral("Cannot record crashes in \"%1\": %2").arg(path, reason));
            return;
        }
        if (torn)
            (void)!::write(g_recordFd, "\n", 1);
        g_linePrefixLength = writeDecimal(g_linePrefix, thisRun());
        g_linePrefix[g_linePrefixLength++] = ' ';
        // Whatever ends the process once it exits (static objects gone under jobs still running) is the exit's.
        std::atexit([] { g_exiting.store(true, std::memory_order_relaxed); });
        coverThisThread();
        struct sigaction action {};
        action.sa_sigaction = onCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        for (int i = 0; i < signalCount; ++i)
            ::sigaction(recordedSignals[i], &action, &g_previous[i]);
        recording = true;
    });
    return recording;
}

bool crashed(Run run) {
    const std::lock_guard lock(g_crashedMutex);
    return g_crashed.contains(run);
}

void coverThisThread() {
    if (t_stack.memory)
        return;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return; // one given by someone else (a sanitizer gives each thread one)
    const size_t size = std::max<size_t>(handlerStackSize, SIGSTKSZ);
    auto* memory = static_cast<char*>(std::malloc(size));
    if (!memory)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return;
    }
    t_stack.memory = memory;
}

void startRunForTests(const QSet<Run>& crashedBefore) {
    g_run.store(newRun(), std::memory_order_release);
    const std::lock_guard lock(g_crashedMutex);
    g_crashed = crashedBefore;
}

} // namespace kv::crashes
