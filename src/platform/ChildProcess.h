// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace kv {

// Runs a program with an argument list (never through a shell) and waits for it on the calling thread.
// Its standard and error output are drained while it runs, so a chatty program never blocks on a full pipe;
// only the last `outputLimit` bytes of each are kept.
class ChildProcess {
public:
    enum class Outcome {
        Exited,        // ran to its end; see exitCode
        Crashed,       // ended by a signal
        TimedOut,      // still running at one of its time limits; it was killed
        Stopped,       // killed because this process is quitting
        FailedToStart, // missing, not executable, or could not be started
    };

    struct Result {
        Outcome outcome = Outcome::FailedToStart;
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;
        QString errorText; // the system's message when the program failed to start
        bool standardErrorCut = false; // only the tail of the error output was kept
        // For TimedOut: the limit it reached, and whether that was its processor time or the clock's.
        std::chrono::milliseconds limitReached{0};
        bool overProcessorTime = false;

        bool succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }
        // The error output as text, for a diagnostic line; nothing when it is not UTF-8. A kept tail may begin
        // inside a character, so the broken start of a cut output is dropped first.
        std::optional<QString> errorOutputText() const;
        // Why the run did not succeed, as a sentence for people naming `program` ("pngquant"): it could not be
        // started (the system's text), reached a time limit, was stopped because this process is quitting, was
        // ended by a signal, or exited with a status.
        QString whyFailed(const QString& program) const;
    };

    struct Options {
        // The processor time the program may use: its own, not the clock's, so that a loaded machine, which
        // gives it less of each second, does not make a valid run fail.
        std::chrono::milliseconds timeLimit{std::chrono::minutes(5)};
        // How long by the clock it may take whatever processor time it uses, for a program that waits on
        // something that never comes; zero means ten times `timeLimit`.
        std::chrono::milliseconds wallClockLimit{0};
        qsizetype outputLimit = 64 * 1024;
        // Variables set for the program on top of this process's environment (a name given here wins).
        QMap<QString, QString> extraEnvironment;
    };

    static Result run(const QString& program, const QStringList& arguments, const Options& options);
    static Result run(const QString& program, const QStringList& arguments) { return run(program, arguments, Options{}); }
};

} // namespace kv
