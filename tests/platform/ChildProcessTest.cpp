// SPDX-License-Identifier: MIT
#include "platform/ChildProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::ChildProcess;
using Outcome = kv::ChildProcess::Outcome;

namespace {

class ChildProcessTest : public ::testing::Test {
protected:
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
    for (const Case& c : {Case{"echo out; echo err >&2; exit 0\n", 0}, Case{"exit 98\n", 98}, Case{"exit 99\n", 99}}) {
        const ChildProcess::Result result = ChildProcess::run(script("p.sh", c.body), {});
        EXPECT_EQ(result.outcome, Outcome::Exited) << c.body.constData();
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.succeeded(), c.exitCode == 0);
    }
    const ChildProcess::Result result = ChildProcess::run(script("p.sh", "echo out; echo err >&2\n"), {});
    EXPECT_EQ(result.standardOutput, QByteArray("out\n"));
    EXPECT_EQ(result.standardError, QByteArray("err\n"));
}

TEST_F(ChildProcessTest, ArgumentsAreNeverInterpretedByAShell) {
    const QString printer = script("args.sh", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    const ChildProcess::Result result = ChildProcess::run(printer, {"a b", "$(touch pwned)", ";rm -rf x", "*"});
    EXPECT_EQ(result.standardOutput, QByteArray("[a b][$(touch pwned)][;rm -rf x][*]"));
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
}

TEST_F(ChildProcessTest, ExtraEnvironmentIsAddedToTheInheritedOne) {
    const QString printer = script("env.sh", "printf '%s|%s|%s' \"$KV_EXTRA_ONE\" \"$KV_EXTRA_TWO\" \"$PATH\"\n");
    const kv::test::ScopedEnvironment inherited("KV_EXTRA_ONE", "inherited");
    ChildProcess::Options options;
    options.extraEnvironment = {{"KV_EXTRA_ONE", "replaced"}, {"KV_EXTRA_TWO", "a b"}};
    const ChildProcess::Result withExtra = ChildProcess::run(printer, {}, options);
    const ChildProcess::Result plain = ChildProcess::run(printer, {});
    const QByteArray path = qgetenv("PATH");
    EXPECT_EQ(withExtra.standardOutput, "replaced|a b|" + path);
    EXPECT_EQ(plain.standardOutput, "inherited||" + path);
}

TEST_F(ChildProcessTest, DrainsAMebibyteOfErrorOutputWithoutHanging) {
    const QString chatty = script("chatty.sh", "head -c 1048576 /dev/zero | tr '\\0' x >&2; exit 2\n");
    ChildProcess::Options options;
    options.outputLimit = 1000;
    const ChildProcess::Result result = ChildProcess::run(chatty, {}, options);
    EXPECT_EQ(result.outcome, Outcome::Exited);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.standardError, QByteArray(1000, 'x')); // the tail only
}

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

TEST_F(ChildProcessTest, KillsAProgramPastItsTimeLimit) {
    ChildProcess::Options options;
    options.timeLimit = std::chrono::milliseconds(300);
    const ChildProcess::Result result = ChildProcess::run(script("slow.sh", "exec sleep 30\n"), {}, options);
    EXPECT_EQ(result.outcome, Outcome::TimedOut);
    EXPECT_FALSE(result.succeeded());
}

TEST_F(ChildProcessTest, ProgramsThatCannotStart) {
    const QString notExecutable = dir.filePath("plain.txt");
    kv::test::writeFile(notExecutable, "exit 0\n");
    for (const QString& program : {notExecutable, dir.filePath("missing")}) {
        const ChildProcess::Result result = ChildProcess::run(program, {});
        EXPECT_EQ(result.outcome, Outcome::FailedToStart) << program.toStdString();
        EXPECT_FALSE(result.errorText.isEmpty());
    }
}

TEST_F(ChildProcessTest, ReportsACrash) {
    const ChildProcess::Result result = ChildProcess::run(script("crash.sh", "kill -SEGV $$\n"), {});
    EXPECT_EQ(result.outcome, Outcome::Crashed);
}

} // namespace
