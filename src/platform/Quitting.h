// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QThreadPool;

namespace kv::quitting {

// How a process ends its work when it quits, in two steps. First no job starts any more: a job still waiting
// for a worker is passed over, and the running ones get a short while to finish, so that what they made is
// recorded. Then writing stops: a writer gives up at its next piece (checkWriting throws), and a job one of whose
// writes was refused counts as cut short, its entry waiting to run again; a job that gets to its end without a
// refusal made everything it meant to, and what it made is recorded. Last, every temporary this process still
// has is removed. The flags only ever go from false to true (tests reset them).

// Whether the process is quitting: no job starts any more.
bool started();
// Whether writing has stopped.
bool writingStopped();

// Throws PlatformError (ECANCELED, naming `path`) once writing has stopped; writers call it between pieces.
void checkWriting(const QString& path);
// Counts a write refused (or a writer stopped) on this thread because writing stopped. checkWriting counts its
// own; anything else that gives up for the same reason calls this.
void noteRefused();

// Tells whether any write on this thread was refused since it was made: a job that finished after writing
// stopped without any has left nothing unfinished, and what it made is kept.
class RefusalWatch {
public:
    RefusalWatch();
    bool refused() const;

private:
    unsigned m_before;
};

struct Timing {
    // How long running jobs may go on to finish what they are doing.
    std::chrono::milliseconds grace{1000};
    // How long to wait, after writing stopped, for the jobs to notice.
    std::chrono::milliseconds stopWait{3000};
};

// The quit of a process with an event loop: the steps above over `pool`, delivering on this thread the outcomes
// jobs post meanwhile (their models record them), then removing this process's temporaries. Returns what was
// removed. Call on the main thread once the event loop has ended.
QStringList finishJobs(QThreadPool& pool, Timing timing = {});
// For a process without an event loop that is told to end (a signal): stops writing at once, waits up to
// `stopWait` for `pool`, then removes the temporaries. Any thread.
QStringList stopNow(QThreadPool& pool, std::chrono::milliseconds stopWait);

// Runs `act` with the signal's number, on a thread of its own, when SIGINT, SIGTERM or SIGHUP (a closed terminal)
// arrives. Once per process.
void onTerminationSignal(std::function<void(int signal)> act);

// For tests: back to running.
void resetForTests();

} // namespace kv::quitting
