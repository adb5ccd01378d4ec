// SPDX-License-Identifier: MIT
// The engine bench command told to end in the middle of a large file: it stops writing, leaves no temporary and
// still accounts for every file it was given.
#include "platform/Localization.h"
#include "support/Patience.h"
#include "support/ProcessTree.h"
#include "support/SvgFixtures.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

TEST(KvengineQuit, ASignalInTheMiddleOfAGigabyteLeavesNoTemporary) {
    const struct Case {
        int signal;
        int exitCode;
    } cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGINT, 128 + SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        QFileSystemWatcher watcher({out});
        QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);

        QProcess engine;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Its record of temporaries goes into the test's folder, not the user's.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        engine.setProcessEnvironment(environment);
        engine.start(QStringLiteral(KV_BUILD_DIR "/bench/kvengine"),
                     {QStringLiteral("dummy"), QStringLiteral("--format"), QStringLiteral("TXT"), QStringLiteral("--size"),
                      QStringLiteral("1048576000"), QStringLiteral("--files"), QStringLiteral("3"),
                      QStringLiteral("--out"), out});
        ASSERT_TRUE(engine.waitForStarted(kv::test::patienceMs));
        // The temporary has appeared: the file is being written.
        ASSERT_TRUE(changed.wait(kv::test::patienceMs));
        ASSERT_FALSE(kv::test::folderEntries(out).isEmpty());
        ::kill(pid_t(engine.processId()), c.signal);
        ASSERT_TRUE(engine.waitForFinished(kv::test::patienceMs));
        EXPECT_EQ(engine.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(engine.exitCode(), c.exitCode);
        EXPECT_TRUE(kv::test::folderEntries(out).isEmpty()) << kv::test::folderEntries(out).join(u' ').toStdString();
        // A line for every file it was asked for: the one cut short and the two never begun.
        const QList<QByteArray> lines = engine.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].contains("\"ok\":false")) << lines[i].toStdString();
            if (i > 0) {
                EXPECT_TRUE(lines[i].contains(kv::L("reason_stopped_quitting").toUtf8())) << lines[i].toStdString();
            }
        }
        EXPECT_TRUE(kv::test::folderEntries(dir.filePath(QStringLiteral("data/Kestrovane/temporaries"))).isEmpty())
            << "a clean end leaves no record";
    }
}

// A session's end (or timeout) signals the whole process group: the drawing's process ends with the command. The
// command says the drawing was stopped, as every other file cut short, and blames no library.
TEST(KvengineQuit, ASignalToTheGroupWhileADrawingIsDrawnSaysItWasStopped) {
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("slow.svg"));
    kv::test::writeFile(drawing, kv::test::drawingTakingAges());
    QProcess engine;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    engine.setProcessEnvironment(environment);
    // A group of its own, as a terminal gives a command it runs.
    engine.setChildProcessModifier([] { ::setpgid(0, 0); });
    engine.start(QStringLiteral(KV_BUILD_DIR "/bench/kvengine"),
                 {QStringLiteral("convert"), drawing, QStringLiteral("--to"), QStringLiteral("PNG"), QStringLiteral("--out"),
                  dir.filePath(QStringLiteral("out"))});
    ASSERT_TRUE(engine.waitForStarted(kv::test::patienceMs));
    const pid_t group = pid_t(engine.processId());
    ASSERT_TRUE(kv::test::eventually([&] { return !kv::test::childrenNamed(group, "svgrender").isEmpty(); }));
    ::kill(-group, SIGTERM);
    ASSERT_TRUE(engine.waitForFinished(kv::test::patienceMs));
    EXPECT_EQ(engine.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(engine.exitCode(), 128 + SIGTERM);
    const QByteArray line = engine.readAllStandardOutput().trimmed();
    EXPECT_TRUE(line.contains("\"ok\":false")) << line.toStdString();
    EXPECT_TRUE(line.contains(kv::L("reason_program_stopped_quitting").arg(QStringLiteral("svgrender")).toUtf8())
                || line.contains(kv::L("reason_stopped_quitting").toUtf8()))
        << line.toStdString();
    EXPECT_FALSE(line.contains("librsvg")) << line.toStdString();
}

} // namespace
