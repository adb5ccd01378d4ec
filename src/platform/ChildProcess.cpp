// SPDX-License-Identifier: MIT
#include "platform/ChildProcess.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

namespace kv {
namespace {

// Returns whether anything was dropped.
bool appendKeepingTail(QByteArray& buffer, const QByteArray& chunk, qsizetype limit) {
    buffer.append(chunk);
    if (buffer.size() <= limit)
        return false;
    buffer.remove(0, buffer.size() - limit);
    return true;
}

} // namespace

std::optional<QString> ChildProcess::Result::errorOutputText() const {
    QByteArrayView bytes(standardError);
    if (standardErrorCut) {
        while (!bytes.isEmpty() && (static_cast<unsigned char>(bytes.front()) & 0xC0) == 0x80)
            bytes = bytes.sliced(1);
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

ChildProcess::Result ChildProcess::run(const QString& program, const QStringList& arguments, const Options& options) {
    Result result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!options.extraEnvironment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = options.extraEnvironment.cbegin(); it != options.extraEnvironment.cend(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
    }
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.outcome = Outcome::FailedToStart;
        result.errorText = process.errorString();
        return result;
    }

    const QDeadlineTimer deadline(options.timeLimit);
    auto drain = [&] {
        appendKeepingTail(result.standardOutput, process.readAllStandardOutput(), options.outputLimit);
        if (appendKeepingTail(result.standardError, process.readAllStandardError(), options.outputLimit))
            result.standardErrorCut = true;
    };

    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(-1);
            drain();
            result.outcome = Outcome::TimedOut;
            return result;
        }
        // Wakes on output or on exit; the short slice keeps the deadline honest.
        const int slice = static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200));
        process.waitForReadyRead(slice);
        drain();
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(0);
    }
    drain();

    if (process.exitStatus() == QProcess::CrashExit) {
        result.outcome = Outcome::Crashed;
        result.errorText = process.errorString();
    } else {
        result.outcome = Outcome::Exited;
        result.exitCode = process.exitCode();
    }
    return result;
}

} // namespace kv
