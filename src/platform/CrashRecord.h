// SPDX-License-Identifier: MIT
#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>

namespace kv::crashes {

// Which runs of the application crashed. A file whose work brings the process down at every start must not do so
// for ever, but only a crash says anything about the file being worked on: a kill, a closed terminal, a lost
// display, a quit or a power cut is no fault of the file's. So each run has a number of its own, the notes a job
// leaves name the run that wrote them, and a run that dies by SIGSEGV, SIGBUS, SIGABRT, SIGFPE or SIGILL writes
// its number into a record file as it dies. A later start reads which runs crashed; a run that ended any other way
// is not in the record.

// A run of the application: a number of its own, made at random, never below `firstRun` (the notes that carry one
// keep the smaller numbers for themselves).
using Run = quint64;
inline constexpr Run firstRun = 2;

// This run: made the first time it is asked for. Safe on any thread.
Run thisRun();

// From now on a crash of this process writes a line naming this run and the signal into the file "crashed_runs" of
// `folder` (made when missing), which is opened here, ahead of any crash; the runs recorded there before are read
// first (crashed), and the file is cut to the latest of them. Each handler writes its line, then lets the signal
// end the process as it would have without it, through the handler that was there before (a sanitizer's) or the
// default action (a core file). A crash once the process has begun to exit (a library that ends it by exit()
// while jobs still run) is not recorded. Also gives the calling thread a stack for the handlers (coverThisThread).
// Once per process; false when the file cannot be opened (crashes then go unrecorded and count nothing).
bool recordIn(const QString& folder);

// Whether `run` was recorded as crashed when this run began recording. Safe on any thread.
bool crashed(Run run);

// Gives the calling thread a stack of its own for the handlers, unless it has one: a thread whose stack overflowed
// has no room left on it to run a handler, and would die unrecorded. Threads that work on the user's files call it
// before their work; the memory goes with the thread.
void coverThisThread();

// `work` as a thread or a pool runs it, covering the thread it runs on first (coverThisThread): for work on a
// user's file handed to a thread of its own (std::thread) or to a pool (QtConcurrent), so that each such place
// says so in one word.
template <typename Work>
auto covered(Work work) {
    return [work = std::move(work)](auto&&... arguments) -> decltype(auto) {
        coverThisThread();
        return std::invoke(work, std::forward<decltype(arguments)>(arguments)...);
    };
}

// The record file in `folder`.
QString recordFile(const QString& folder);

// For tests: this process goes on as a new run, and the runs given are taken as recorded crashed.
void startRunForTests(const QSet<Run>& crashedBefore = {});

} // namespace kv::crashes
