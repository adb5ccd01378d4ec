// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CrashRecord.h"
#include "platform/JobPool.h"
#include "platform/Quitting.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace kv {

// What a job hands back to its model: the service's result, or the message and kind of the error it threw.
// Exceptions never cross from the worker to the main thread.
template <typename Result>
struct JobOutcome {
    std::optional<Result> result;
    QString errorMessage;
    QString errorType; // unqualified type name of the error ("CompressionError")
    // The job never ran: it was withdrawn before a worker took it, or the process was quitting by then.
    bool withdrawn = false;
    // The quitting process stopped the job's writing (a write of its was refused, or it failed once writing had
    // stopped): whatever it returned may be unfinished, so its entry is left to run again rather than take this
    // outcome. A job that ended without a refusal keeps its outcome, also after writing stopped.
    bool cutShort = false;
};

// A waiting job's claim to run. The model withdraws it when the job's entry leaves the list; a worker that
// takes a withdrawn job skips it, so files nobody lists any more are not written. A job already running
// is not stopped.
class JobTicket {
public:
    void withdraw() { m_withdrawn.store(true, std::memory_order_release); }
    bool isWithdrawn() const { return m_withdrawn.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_withdrawn{false};
};

// The way from the job pool back to a model while a job runs (its start). Posting is safe from any thread
// and does nothing once the model has closed the channel, which it does when it goes.
class JobChannel {
public:
    explicit JobChannel(QObject* receiver) : m_receiver(receiver) {}
    // Receiver's thread only, before the receiver is destroyed.
    void close();
    // Runs `call` later on the receiver's thread, unless the channel is closed.
    void post(std::function<void()> call);

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};

// The unqualified name of an error's dynamic type ("CompressionError", "PlatformError").
QString errorTypeName(const std::exception& error);
// Message and type of whatever is in flight; call from a catch block.
void describeCurrentException(QString& message, QString& type);

// Runs `work` here and turns what it returns or throws into an outcome; no exception leaves it. Once the
// process is quitting, work that has not begun is passed over (withdrawn), and work whose writing the stop
// refused is cut short (Quitting.h).
template <typename Work>
JobOutcome<std::invoke_result_t<Work&>> outcomeOf(Work& work) {
    JobOutcome<std::invoke_result_t<Work&>> outcome;
    if (quitting::started()) {
        outcome.withdrawn = true;
        return outcome;
    }
    const quitting::RefusalWatch refusals;
    try {
        outcome.result.emplace(work());
    } catch (...) {
        describeCurrentException(outcome.errorMessage, outcome.errorType);
    }
    outcome.cutShort = refusals.refused() || (!outcome.result && quitting::writingStopped());
    return outcome;
}

namespace detail {

// Runs `run` on the shared job pool and hands what it returns to `deliver` on `context`'s thread, always as a
// queued call. The delivery is attached before the job can finish: Qt runs a continuation attached to an
// already finished future at once, in the attaching thread, which would hand an outcome to a model in the
// middle of the code that started the job. When `context` is gone by then, nothing is delivered.
template <typename Run, typename Deliver>
void runThenDeliver(QObject* context, Run run, Deliver deliver) {
    using Outcome = std::invoke_result_t<Run&>;
    auto promise = std::make_shared<QPromise<Outcome>>();
    promise->future().then(context, std::move(deliver));
    promise->start();
    jobPool().start([promise, run = std::move(run)]() mutable {
        crashes::coverThisThread(); // a stack overflow in the work is recorded as the crash it is
        promise->addResult(run());
        promise->finish();
    });
}

} // namespace detail

// Runs `work` (a callable holding only values) on the shared job pool and hands its outcome to `deliver` on
// `context`'s thread. When `context` is gone by then, nothing is delivered.
template <typename Work, typename Deliver>
void runJob(QObject* context, Work work, Deliver deliver) {
    detail::runThenDeliver(
        context, [work = std::move(work)]() mutable { return outcomeOf(work); }, std::move(deliver));
}

// As runJob, for a job that may wait for a free worker: `started` runs on the channel's receiver when a worker
// takes the job, and a job whose ticket was withdrawn by then is skipped (its outcome says so).
template <typename Work, typename Started, typename Deliver>
void runQueuedJob(QObject* context, std::shared_ptr<JobChannel> channel, std::shared_ptr<const JobTicket> ticket,
                  Started started, Work work, Deliver deliver) {
    using Result = std::invoke_result_t<Work&>;
    detail::runThenDeliver(
        context,
        [channel = std::move(channel), ticket = std::move(ticket), started = std::move(started),
         work = std::move(work)]() mutable {
            JobOutcome<Result> outcome;
            if (ticket->isWithdrawn() || quitting::started()) {
                outcome.withdrawn = true;
                return outcome;
            }
            channel->post(std::move(started));
            return outcomeOf(work);
        },
        std::move(deliver));
}

} // namespace kv
