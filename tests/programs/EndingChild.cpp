// SPDX-License-Identifier: MIT
// A process that records its crashes in a folder, as the application does, then ends as it is told: by a crash of
// one kind, or at the hand of whoever started it while it waits, or while a program it runs waits. Says "run
// <number>" on standard output first, and "ready" once it waits. No core file is written.
//
// usage: ending_child FOLDER segv|bus|abort|fpe|ill|raise|overflow|overflow-in-helper|earlier-handler|wait
//        ending_child FOLDER program PROGRAM   (runs PROGRAM, then waits)
//        ending_child FOLDER crashed RUN       (says "crashed" or "not crashed" of an earlier run, and ends)
#include "platform/ChildProcess.h"
#include "platform/CrashRecord.h"

#include <QCoreApplication>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The faults themselves, out of the sanitizers' sight, so that each ends in the signal it stands for.
__attribute__((no_sanitize("address", "undefined"), noinline)) void writeThroughNull() {
    // Read at run time, and written as something seen: a store through a null the compiler knows is dropped.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

__attribute__((no_sanitize("address", "undefined"), noinline)) int divideByZero(int zero) {
    // Both read at run time: a division the compiler can reason about becomes a comparison that never traps.
    const volatile int dividend = 7;
    const volatile int divisor = zero;
    return dividend / divisor;
}

// A page of a file cut to nothing after it was mapped.
__attribute__((no_sanitize("address", "undefined"), noinline)) void readPastMappedFile() {
    char name[] = "/tmp/ending-child-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0)
        std::_Exit(3);
    auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    if (page == MAP_FAILED || ::ftruncate(fd, 0) != 0)
        std::_Exit(3);
    (void)page[0];
}

__attribute__((no_sanitize("address", "undefined"), noinline)) int recurse(int depth) {
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth < 0) // never: the stack ends first
        return 0;
    return recurse(depth + 1) + frame[0];
}

// On a thread of its own with a small stack, covered as the job pool's threads are.
void* overflow(void*) {
    kv::crashes::coverThisThread();
    recurse(0);
    return nullptr;
}

void onSegvEarlier(int) {
    const char line[] = "earlier handler\n";
    (void)!::write(STDOUT_FILENO, line, sizeof line - 1);
    ::_exit(42);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: ending_child FOLDER HOW\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string how = argv[2];
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The default actions, as in a build without a sanitizer (whose handlers report and exit); or a handler of
    // someone else's, set before the recorder's, that must still get the signal.
    struct sigaction before {};
    before.sa_handler = how == "earlier-handler" ? onSegvEarlier : SIG_DFL;
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        ::sigaction(signal, &before, nullptr);

    std::printf("run %llu\n", static_cast<unsigned long long>(kv::crashes::thisRun()));
    std::fflush(stdout);
    if (!kv::crashes::recordIn(folder))
        return 4;

    if (how == "segv" || how == "earlier-handler")
        writeThroughNull();
    else if (how == "bus")
        readPastMappedFile();
    else if (how == "abort")
        std::abort();
    else if (how == "fpe")
        return divideByZero(0);
    else if (how == "ill")
        __builtin_trap();
    else if (how == "raise")
        std::raise(SIGSEGV);
    else if (how == "overflow") {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, overflow, nullptr) != 0)
            return 3;
        pthread_join(thread, nullptr);
    } else if (how == "overflow-in-helper") {
        // A helper thread of its own, started as the engine starts the ones that read rows for it.
        std::thread(kv::crashes::covered([] { recurse(0); })).join();
    } else if (how == "wait") {
        say("ready");
        for (;;)
            ::pause();
    } else if (how == "crashed" && argc > 3) {
        say(kv::crashes::crashed(std::strtoull(argv[3], nullptr, 10)) ? "crashed" : "not crashed");
        return 0;
    } else if (how == "program" && argc > 3) {
        // Run from a thread other than the main one, as jobs run their programs.
        const QString program = QString::fromLocal8Bit(argv[3]);
        pthread_t thread;
        auto run = [](void* given) -> void* {
            kv::ChildProcess::run(*static_cast<const QString*>(given), {});
            return nullptr;
        };
        if (pthread_create(&thread, nullptr, run, const_cast<QString*>(&program)) != 0)
            return 3;
        say("ready");
        for (;;)
            ::pause();
    }
    return 5; // still alive
}
