// SPDX-License-Identifier: MIT
#include "platform/ChildProcess.h"

#include "platform/FreedMemory.h"

#include "platform/JobTemporaryFolder.h"
#include "platform/Localization.h"
#include "platform/Quitting.h"
#include "platform/PathBytes.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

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

// QProcess passes arguments as UTF-8, which cannot carry a file name that is not. Such a file is handed over as
// a link with a plain name in a private folder (kept while the program runs) that points at its real name.
QStringList withPlainNames(const QStringList& arguments, std::optional<JobTemporaryFolder>& links) {
    QStringList passed = arguments;
    for (qsizetype i = 0; i < passed.size(); ++i) {
        if (!carriesRawBytes(passed[i]))
            continue;
        if (!links)
            links.emplace(QStringLiteral("arguments"));
        // The extension stays: programs may tell formats by it.
        const qsizetype dot = passed[i].lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot > passed[i].lastIndexOf(QLatin1Char('/')) ? passed[i].mid(dot) : QString();
        const QString link = links->filePath(QString::number(i) + (carriesRawBytes(suffix) ? QString() : suffix));
        if (::symlink(pathBytes(passed[i]).constData(), pathBytes(link).constData()) == 0)
            passed[i] = link;
    }
    return passed;
}

// The processor time a running process has used (all its threads, user and system), from /proc; nothing when
// it cannot be read (the process has just ended).
std::optional<std::chrono::milliseconds> processorTime(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    std::FILE* file = std::fopen(path, "re");
    if (!file)
        return std::nullopt;
    char text[1024];
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[n] = '\0';
    // "pid (name) state ..." where the name may hold anything: the fields are counted from the last ')'.
    const char* close = std::strrchr(text, ')');
    unsigned long user = 0;
    unsigned long system = 0;
    if (!close
        || std::sscanf(close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return std::nullopt;
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return std::chrono::milliseconds(qint64(user + system) * 1000 / std::max(1L, ticks));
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

QString ChildProcess::Result::whyFailed(const QString& program) const {
    switch (outcome) {
    case Outcome::FailedToStart:
        return L("reason_program_not_started").arg(program, errorText);
    case Outcome::TimedOut: {
        const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(limitReached).count();
        const QString limit = seconds % 60 == 0 && seconds > 0 ? L("duration_minutes").arg(seconds / 60)
                                                               : L("duration_seconds").arg(seconds);
        return L(overProcessorTime ? "reason_program_over_processor_time" : "reason_program_timed_out")
            .arg(program, limit);
    }
    case Outcome::Stopped:
        return L("reason_program_stopped_quitting").arg(program);
    case Outcome::Crashed:
        return L("reason_program_crashed").arg(program);
    case Outcome::Exited:
        break;
    }
    return L("reason_program_status").arg(program).arg(exitCode);
}

ChildProcess::Result ChildProcess::run(const QString& program, const QStringList& arguments, const Options& options) {
    Result result;
    std::optional<JobTemporaryFolder> links;
    QProcess process;
    process.setProgram(program);
    process.setArguments(withPlainNames(arguments, links));
    process.setStandardInputFile(QProcess::nullDevice());
    // The program dies with this process, also with a kill that gives it no time to stop its children: left
    // running, it would write on into folders the next start removes. (The death that counts is that of the
    // thread starting it, which waits here until the program ends.)
    process.setChildProcessModifier([parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // this process died before the line above could count it
            ::_exit(127);
    });
    if (!options.extraEnvironment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = options.extraEnvironment.cbegin(); it != options.extraEnvironment.cend(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
    }
    // What this process has freed goes back to the system before the program starts: the two processes would
    // otherwise hold the picture's worth of memory at once.
    giveBackFreedMemory();
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.outcome = Outcome::FailedToStart;
        result.errorText = process.errorString();
        return result;
    }

    const std::chrono::milliseconds wallClockLimit =
        options.wallClockLimit.count() > 0 ? options.wallClockLimit : options.timeLimit * 10;
    const QDeadlineTimer deadline(wallClockLimit);
    const pid_t pid = pid_t(process.processId());
    auto drain = [&] {
        appendKeepingTail(result.standardOutput, process.readAllStandardOutput(), options.outputLimit);
        if (appendKeepingTail(result.standardError, process.readAllStandardError(), options.outputLimit))
            result.standardErrorCut = true;
    };
    const auto stop = [&](Outcome outcome) {
        process.kill();
        process.waitForFinished(-1);
        drain();
        result.outcome = outcome;
        return result;
    };

    while (process.state() != QProcess::NotRunning) {
        // A quitting process stops its children too, rather than leave them writing into folders it removes.
        if (quitting::writingStopped()) {
            quitting::noteRefused();
            return stop(Outcome::Stopped);
        }
        const std::optional<std::chrono::milliseconds> used = processorTime(pid);
        if (deadline.hasExpired() || (used && *used >= options.timeLimit)) {
            result.overProcessorTime = !deadline.hasExpired();
            result.limitReached = result.overProcessorTime ? options.timeLimit : wallClockLimit;
            return stop(Outcome::TimedOut);
        }
        // Wakes on output or on exit; the short slice keeps the limits honest.
        const int slice = static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100));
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
