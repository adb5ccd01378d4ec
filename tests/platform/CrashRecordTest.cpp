// SPDX-License-Identifier: MIT
// A run that crashes names itself in the record as it dies, and still dies of its signal; a run ended from outside
// (a kill, a closed terminal, the session's end) leaves no line. Tried on real processes.
#include "platform/CrashRecord.h"
#include "support/Patience.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// One run of the ending child over the record folder.
class EndingChild {
public:
    EndingChild(const QString& folder, const QStringList& how) {
        m_process.start(QStringLiteral(KV_ENDING_CHILD), QStringList{folder} + how);
    }
    ~EndingChild() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kv::test::patienceMs);
        }
    }
    // Reads standard output until `line` has come; false when the process ended first.
    bool waitForLine(const QByteArray& line) {
        while (!m_output.split('\n').contains(line)) {
            if (!m_process.waitForReadyRead(kv::test::patienceMs))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }
    bool waitForEnd() {
        const bool ended = m_process.waitForFinished(kv::test::patienceMs);
        m_output += m_process.readAllStandardOutput();
        return ended;
    }
    // The run it said it is.
    QByteArray run() const {
        for (const QByteArray& line : m_output.split('\n'))
            if (line.startsWith("run "))
                return line.mid(4);
        return {};
    }
    QProcess& process() { return m_process; }
    const QByteArray& output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

QList<QByteArray> recordLines(const QString& folder) {
    QFile file(kv::crashes::recordFile(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

TEST(CrashRecord, ACrashOfEachKindIsRecordedAndStillEndsTheProcessByItsSignal) {
    const struct {
        const char* how;
        int signal;
    } crashes[] = {
        {"segv", SIGSEGV},  {"bus", SIGBUS},   {"abort", SIGABRT},    {"fpe", SIGFPE},
        {"ill", SIGILL},    {"raise", SIGSEGV}, {"overflow", SIGSEGV}, // a thread's stack overflowed
        {"overflow-in-helper", SIGSEGV}, // ... on a helper thread started with its work covered
    };
    QTemporaryDir dir;
    QList<QByteArray> expected;
    for (const auto& crash : crashes) {
        SCOPED_TRACE(crash.how);
        EndingChild child(dir.path(), {QString::fromLatin1(crash.how)});
        ASSERT_TRUE(child.waitForEnd());
        EXPECT_EQ(child.process().exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.process().exitCode(), crash.signal);
        ASSERT_FALSE(child.run().isEmpty()) << child.output().constData();
        expected << child.run() + ' ' + QByteArray::number(crash.signal);
        EXPECT_EQ(recordLines(dir.path()), expected);
    }
}

TEST(CrashRecord, AHandlerSetBeforeTheRecorderStillGetsTheCrash) {
    QTemporaryDir dir;
    EndingChild child(dir.path(), {QStringLiteral("earlier-handler")});
    ASSERT_TRUE(child.waitForEnd());
    EXPECT_EQ(child.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.process().exitCode(), 42);
    EXPECT_TRUE(child.output().contains("earlier handler\n"));
    EXPECT_EQ(recordLines(dir.path()), QList<QByteArray>{child.run() + ' ' + QByteArray::number(SIGSEGV)});
}

TEST(CrashRecord, ARunEndedFromOutsideLeavesNoLine) {
    for (const int signal : {SIGKILL, SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir dir;
        EndingChild child(dir.path(), {QStringLiteral("wait")});
        ASSERT_TRUE(child.waitForLine("ready"));
        ::kill(pid_t(child.process().processId()), signal);
        ASSERT_TRUE(child.waitForEnd());
        EXPECT_EQ(child.process().exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.process().exitCode(), signal);
        EXPECT_TRUE(QFile::exists(kv::crashes::recordFile(dir.path()))); // opened before, ready for a crash
        EXPECT_EQ(recordLines(dir.path()), QList<QByteArray>{});
    }
}

// A later run knows which runs crashed: those recorded, not one killed, and not a line a crash cut short. The
// record keeps only the latest crashes.
TEST(CrashRecord, ALaterRunReadsWhichRunsCrashed) {
    QTemporaryDir dir;
    EndingChild crashed(dir.path(), {QStringLiteral("abort")});
    ASSERT_TRUE(crashed.waitForEnd());
    EndingChild killed(dir.path(), {QStringLiteral("wait")});
    ASSERT_TRUE(killed.waitForLine("ready"));
    killed.process().kill();
    ASSERT_TRUE(killed.waitForEnd());
    {
        QFile record(kv::crashes::recordFile(dir.path()));
        ASSERT_TRUE(record.open(QIODevice::Append));
        record.write("77777777"); // cut short before its signal
    }
    EndingChild crashedAfterTheCut(dir.path(), {QStringLiteral("abort")});
    ASSERT_TRUE(crashedAfterTheCut.waitForEnd());
    const struct {
        QByteArray run;
        const char* answer;
    } asked[] = {{crashed.run(), "crashed"},
                 {killed.run(), "not crashed"},
                 {"77777777", "not crashed"},
                 {crashedAfterTheCut.run(), "crashed"}};
    for (const auto& ask : asked) {
        SCOPED_TRACE(ask.run.constData());
        EndingChild later(dir.path(), {QStringLiteral("crashed"), QString::fromLatin1(ask.run)});
        ASSERT_TRUE(later.waitForEnd());
        EXPECT_TRUE(later.output().contains(QByteArray("\n") + ask.answer + '\n')) << later.output().constData();
    }

    QTemporaryDir full;
    {
        QFile record(kv::crashes::recordFile(full.path()));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        for (int i = 0; i < 100; ++i)
            record.write(QByteArray::number(1000 + i) + " 11\n");
    }
    for (const auto& [run, answer] : {std::pair{"1000", "crashed"}, std::pair{"1000", "not crashed"}}) {
        // The first start after the record outgrew itself still reads it whole, then cuts it.
        EndingChild later(full.path(), {QStringLiteral("crashed"), QString::fromLatin1(run)});
        ASSERT_TRUE(later.waitForEnd());
        EXPECT_TRUE(later.output().contains(QByteArray("\n") + answer + '\n')) << later.output().constData();
    }
    const QList<QByteArray> kept = recordLines(full.path());
    ASSERT_EQ(kept.size(), 64);
    EXPECT_EQ(kept.front(), "1036 11");
    EXPECT_EQ(kept.back(), "1099 11");
}

} // namespace
