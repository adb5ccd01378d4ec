// SPDX-License-Identifier: MIT
// A program the application runs (pngquant, vtracer) ends with it, also when the application is killed: left
// running, it would write on into folders the next start removes.
#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Whether the process runs: there, and not a zombie waiting for a parent to collect it.
bool runs(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.size() > close + 2 && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

TEST(ChildProcessEnds, AProgramRunningWhenItsParentIsKilledEndsWithIt) {
    for (const int signal : {SIGKILL, SIGSEGV}) {
        SCOPED_TRACE(signal);
        QTemporaryDir dir;
        // Stands for pngquant or vtracer at work on a large picture: it says who it is, then takes its time.
        const QString program = dir.filePath(QStringLiteral("slow-tool"));
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        kv::test::writeScript(program, "echo $$ > \"" + QFile::encodeName(pidFile) + ".part\"; mv \""
                                           + QFile::encodeName(pidFile) + ".part\" \"" + QFile::encodeName(pidFile)
                                           + "\"; exec sleep 600\n");
        QProcess parent;
        parent.start(QStringLiteral(KV_ENDING_CHILD), {dir.path(), QStringLiteral("program"), program});
        ASSERT_TRUE(parent.waitForStarted(kv::test::patienceMs));
        ASSERT_TRUE(kv::test::eventually([&] { return QFile::exists(pidFile); }));
        const pid_t tool = pid_t(kv::test::readFile(pidFile).trimmed().toInt());
        ASSERT_GT(tool, 0);
        EXPECT_TRUE(runs(tool));

        ::kill(pid_t(parent.processId()), signal);
        ASSERT_TRUE(parent.waitForFinished(kv::test::patienceMs));
        EXPECT_EQ(parent.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(kv::test::eventually([&] { return !runs(tool); }));
        if (runs(tool))
            ::kill(tool, SIGKILL);
    }
}

} // namespace
