// SPDX-License-Identifier: MIT
#include "platform/ChildProcess.h"
#include "platform/Localization.h"
#include "platform/Quitting.h"
#include "support/Patience.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <latch>

using kv::ChildProcess;
using Outcome = kv::ChildProcess::Outcome;

namespace {

// Each test gets a fresh temporary folder, and its scripts are written there.
class ChildProcessTest : public ::testing::Test {
protected:
    // Writing a script under a name already used replaces the old one, so the loop below can reuse
    // "p.sh" for every case.
    QString script(const char* name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        kv::test::writeScript(path, body);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ChildProcessTest, ReportsExitStatusAndOutput) {
    struct Case {
        QByteArray body;
        int exitCode;
    };
    // Nonzero exits such as 98 and 99 still have the Exited outcome; only succeeded() tells them
    // apart from exit 0.
    for (const Case& c : {Case{"echo out; echo err >&2; exit 0\n", 0}, Case{"exit 98\n", 98}, Case{"exit 99\n", 99}}) {
        const ChildProcess::Result result = ChildProcess::run(script("p.sh", c.body), {});
        EXPECT_EQ(result.outcome, Outcome::Exited) << c.body.constData();
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.succeeded(), c.exitCode == 0);
    }
    // A second run checks that standard output and standard error come back separately, each with
    // its trailing newline.
    const ChildProcess::Result result = ChildProcess::run(script("p.sh", "echo out; echo err >&2\n"), {});
    EXPECT_EQ(result.standardOutput, QByteArray("out\n"));
    EXPECT_EQ(result.standardError, QByteArray("err\n"));
}

TEST_F(ChildProcessTest, ArgumentsAreNeverInterpretedByAShell) {
    const QString printer = script("args.sh", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    // Each of these arguments would change meaning under a shell, through spaces, command
    // substitution, a command separator or a glob. The printer brackets every argument it
    // receives, so four brackets prove that each one arrived whole and literal.
    const ChildProcess::Result result = ChildProcess::run(printer, {"a b", "$(touch pwned)", ";rm -rf x", "*"});
    EXPECT_EQ(result.standardOutput, QByteArray("[a b][$(touch pwned)][;rm -rf x][*]"));
    // No file "pwned" means the command substitution was never run.
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST_F(ChildProcessTest, ExtraEnvironmentIsAddedToTheInheritedOne) {
    const QString printer = script("env.sh", "printf '%s|%s|%s' \"$KV_EXTRA_ONE\" \"$KV_EXTRA_TWO\" \"$PATH\"\n");
    // Sets KV_EXTRA_ONE in this process for the rest of the test, so the inherited value can be
    // told apart from the override.
    const kv::test::ScopedEnvironment inherited("KV_EXTRA_ONE", "inherited");
    ChildProcess::Options options;
    options.extraEnvironment = {{"KV_EXTRA_ONE", "replaced"}, {"KV_EXTRA_TWO", "a b"}};
    const ChildProcess::Result withExtra = ChildProcess::run(printer, {}, options);
    // The run without extra variables comes after the run with them. It shows the override did not
    // leak into this process, and that KV_EXTRA_TWO is empty here. PATH is inherited unchanged in
    // both runs.
    const ChildProcess::Result plain = ChildProcess::run(printer, {});
    const QByteArray path = qgetenv("PATH");
    EXPECT_EQ(withExtra.standardOutput, "replaced|a b|" + path);
    EXPECT_EQ(plain.standardOutput, "inherited||" + path);
}

TEST_F(ChildProcessTest, DrainsAMebibyteOfErrorOutputWithoutHanging) {
    // Writes 1 MiB to standard error and then exits 2. The script can only reach its exit if the
    // parent keeps reading the pipe while the script writes.
    const QString chatty = script("chatty.sh", "head -c 1048576 /dev/zero | tr '\\0' x >&2; exit 2\n");
    ChildProcess::Options options;
    options.outputLimit = 1000;
    const ChildProcess::Result result = ChildProcess::run(chatty, {}, options);
    EXPECT_EQ(result.outcome, Outcome::Exited);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardError, QByteArray(1000, 'x')); // the tail only
}

// In the "nothing" case, empty output reads as an empty string rather than nullopt. In the "not
// text" case, bytes 0xFF and 0xFE are never valid UTF-8, so the result is nullopt.
TEST_F(ChildProcessTest, ErrorOutputReadsAsTextOnlyWhenItIsUtf8) {
    const struct {
        const char* name;
        QByteArray body;
        qsizetype outputLimit;
        std::optional<QString> expected;
    } cases[] = {
        {"plain text", "printf 'bad input' >&2\n", 1000, QStringLiteral("bad input")},
        {"nothing", "exit 1\n", 1000, QString()},
        {"not text", "printf '\\377\\376' >&2\n", 1000, std::nullopt},
        // Three two-byte characters cut to five bytes: the broken first character goes, the rest is text.
        {"tail cut inside a character", "printf '\\303\\251\\303\\251\\303\\251' >&2\n", 5,
         QStringLiteral("\u00e9\u00e9")},
        // A stray continuation byte in output that was kept whole is a real encoding fault.
        {"whole output starting inside a character", "printf '\\251ok' >&2\n", 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        ChildProcess::Options options;
        options.outputLimit = c.outputLimit;
        const ChildProcess::Result result = ChildProcess::run(script("err.sh", c.body), {}, options);
        EXPECT_EQ(result.errorOutputText(), c.expected) << c.name;
    }
}

// The time limit counts the program's own processor time, not the clock's: a program that waits (or, on a
// loaded machine, gets less of each second) runs on; one that spins is stopped at its limit. The clock has a
// limit of its own for a program waiting on something that never comes.
TEST_F(ChildProcessTest, TimeLimitsCountProcessorTimeAndTheClockAsABackstop) {
    using std::chrono::milliseconds;
    // overProcessorTime tells which of the two limits ended the program. limitReached is expected
    // to be that same limit.
    const struct {
        const char* name;
        QByteArray body;
        milliseconds timeLimit;
        milliseconds wallClockLimit;
        Outcome outcome;
        bool overProcessorTime;
    } cases[] = {
        {"spins", "while :; do :; done\n", milliseconds(300), milliseconds(kv::test::patienceMs), Outcome::TimedOut,
         true},
        {"waits past its processor limit", "exec sleep 1\n", milliseconds(300), milliseconds(kv::test::patienceMs),
         Outcome::Exited, false},
        {"waits past the clock's limit", "exec sleep 30\n", milliseconds(60000), milliseconds(300),
         Outcome::TimedOut, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess::Options options;
        options.timeLimit = c.timeLimit;
        options.wallClockLimit = c.wallClockLimit;
        const ChildProcess::Result result = ChildProcess::run(script("spin.sh", c.body), {}, options);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.succeeded(), c.outcome == Outcome::Exited);
        // Only timed-out results are checked for which limit was reached and for the reason text.
        if (c.outcome != Outcome::TimedOut)
            continue;
        EXPECT_EQ(result.overProcessorTime, c.overProcessorTime);
        EXPECT_EQ(result.limitReached, c.overProcessorTime ? c.timeLimit : c.wallClockLimit);
        // The reason key depends on which limit stopped the program. Both limits that stop a
        // program here are 300 ms, and the expected text fills the duration with 0.
        const char* key = c.overProcessorTime ? "reason_program_over_processor_time" : "reason_program_timed_out";
        EXPECT_EQ(result.whyFailed(QStringLiteral("spin.sh")),
                  kv::L(key).arg(QStringLiteral("spin.sh"), kv::L("duration_seconds").arg(0)));
    }
}

// A program running while this process quits is stopped, and says so rather than blame a time limit.
TEST_F(ChildProcessTest, QuittingStopsAProgramAndSaysSo) {
    QThreadPool idle;
    // Stopping an idle pool with no wait puts this process into its quitting state before the
    // program starts. The run is then stopped at once instead of sleeping for 30 seconds.
    kv::quitting::stopNow(idle, std::chrono::milliseconds(0));
    const ChildProcess::Result result = ChildProcess::run(script("slow.sh", "exec sleep 30\n"), {});
    // Cleared straight after the run, so the quitting state does not stop the programs of later
    // tests.
    kv::quitting::resetForTests();
    EXPECT_EQ(result.outcome, Outcome::Stopped);
    EXPECT_EQ(result.whyFailed(QStringLiteral("pngquant")), kv::L("reason_program_stopped_quitting").arg("pngquant"));
}

TEST_F(ChildProcessTest, ProgramsThatCannotStart) {
    // The file is written with writeFile, not writeScript. Like the path that does not exist, it
    // cannot be started, and both must give a nonempty errorText.
    const QString notExecutable = dir.filePath("plain.txt");
    kv::test::writeFile(notExecutable, "exit 0\n");
    for (const QString& program : {notExecutable, dir.filePath("missing")}) {
        const ChildProcess::Result result = ChildProcess::run(program, {});
        EXPECT_EQ(result.outcome, Outcome::FailedToStart) << program.toStdString();
        EXPECT_FALSE(result.errorText.isEmpty());
    }
}

TEST_F(ChildProcessTest, ReportsACrash) {
    // The script sends SIGSEGV to its own shell through $$, so it ends by a signal and not by
    // exiting.
    const ChildProcess::Result result = ChildProcess::run(script("crash.sh", "kill -SEGV $$\n"), {});
    EXPECT_EQ(result.outcome, Outcome::Crashed);
}

// A batch starts its programs from every worker of the pool at once, the first ones in the same instant: each
// program runs and hands its own output back to the thread that started it.
TEST_F(ChildProcessTest, ManyThreadsStartProgramsAtTheSameMoment) {
    constexpr int threads = 16;
    constexpr int programsEach = 4;
    const QString echo = script("echo.sh", "printf '%s' \"$1\"\n");
    // Each of the 16 tasks waits at this latch until all 16 have arrived, so the first programs
    // start together.
    std::latch together(threads);
    QThreadPool workers; // declared after the latch: it waits for its threads before the latch goes
    // Sixteen threads are needed: with fewer, the tasks already running would wait at the latch
    // for tasks that could never start.
    workers.setMaxThreadCount(threads);
    QList<QFuture<QList<QByteArray>>> started;
    for (int thread = 0; thread < threads; ++thread) {
        // echo, together and thread are captured per task; the latch is taken by reference because
        // all tasks must share it.
        started << QtConcurrent::run(&workers, [&together, echo, thread] {
            together.arrive_and_wait();
            QList<QByteArray> outputs;
            for (int program = 0; program < programsEach; ++program) {
                const QString said = QStringLiteral("%1.%2").arg(thread).arg(program);
                const ChildProcess::Result result = ChildProcess::run(echo, {said});
                // A failed run is recorded as "failed", so it shows up as a mismatch below instead
                // of as missing output.
                outputs << (result.succeeded() ? result.standardOutput : QByteArray("failed"));
            }
            return outputs;
        });
    }
    ASSERT_TRUE(workers.waitForDone(kv::test::patienceMs));
    for (int thread = 0; thread < threads; ++thread) {
        // Results are read by thread index. Each list must hold exactly that thread's own outputs,
        // in the order it ran them.
        const QList<QByteArray> outputs = started[thread].result();
        ASSERT_EQ(outputs.size(), programsEach);
        for (int program = 0; program < programsEach; ++program)
            EXPECT_EQ(outputs[program], QStringLiteral("%1.%2").arg(thread).arg(program).toUtf8());
    }
}

} // namespace
