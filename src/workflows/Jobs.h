// SPDX-License-Identifier: MIT
#pragma once

#include "platform/JobPool.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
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
};

// The unqualified name of an error's dynamic type ("CompressionError", "PlatformError").
QString errorTypeName(const std::exception& error);
// Message and type of whatever is in flight; call from a catch block.
void describeCurrentException(QString& message, QString& type);

// Runs `work` (a callable holding only values) on the shared job pool and hands its outcome to `deliver` on
// `context`'s thread. When `context` is gone by then, nothing is delivered.
template <typename Work, typename Deliver>
void runJob(QObject* context, Work work, Deliver deliver) {
    using Result = std::invoke_result_t<Work&>;
    QtConcurrent::run(&jobPool(), [work = std::move(work)]() mutable {
        JobOutcome<Result> outcome;
        try {
            outcome.result.emplace(work());
        } catch (...) {
            describeCurrentException(outcome.errorMessage, outcome.errorType);
        }
        return outcome;
    }).then(context, std::move(deliver));
}

} // namespace kv
