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
        TimedOut,      // still running at the time limit; it was killed
        FailedToStart, // missing, not executable, or could not be started
    };

    struct Result {
        Outcome outcome = Outcome::FailedToStart;
        int exitCode = -1;
        QByteArray standardOutput;
        QByteArray standardError;
        QString errorText; // the system's message when the program failed to start
        bool standardErrorCut = false; // only the tail of the error output was kept

        bool succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }
        // The error output as text, for a diagnostic line; nothing when it is not UTF-8. A kept tail may begin
        // inside a character, so the broken start of a cut output is dropped first.
        std::optional<QString> errorOutputText() const;
        // Why the run did not succeed, as a sentence for people naming `program` ("pngquant"): it could not be
        // started (the system's text), ran past `timeLimit`, was ended by a signal, or exited with a status.
        QString whyFailed(const QString& program, std::chrono::milliseconds timeLimit) const;
    };

    struct Options {
        std::chrono::milliseconds timeLimit{std::chrono::minutes(5)};
        qsizetype outputLimit = 64 * 1024;
        // Variables set for the program on top of this process's environment (a name given here wins).
        QMap<QString, QString> extraEnvironment;
    };

    static Result run(const QString& program, const QStringList& arguments, const Options& options);
    static Result run(const QString& program, const QStringList& arguments) { return run(program, arguments, Options{}); }
};

} // namespace kv
