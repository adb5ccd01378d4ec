// SPDX-License-Identifier: MIT
// How the application ends when it is told to from outside, as the real process: a closed terminal (SIGHUP) ends it
// as the session's end does, and a lost display ends it too; neither is recorded as a crash, so neither counts
// against the files that were at work.
#include "LaunchHome.h"
#include "app/SelectionMemory.h"
#include "platform/CrashRecord.h"
#include "platform/Preferences.h"
#include "support/Patience.h"
#include "support/ProcessTree.h"
#include "support/SvgFixtures.h"
#include "support/TestFiles.h"
#include "workflows/FileItem.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/StoredFileList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

// A picture that takes pngquant a while: every pixel its own.
QImage noise(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), width);
    return image;
}

class AppEnds : public ::testing::Test {
protected:
    AppEnds() {
        environment = kv::test::launchEnvironment(home);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&app, &QProcess::readyReadStandardOutput, [this] { output += app.readAllStandardOutput(); });
    }
    ~AppEnds() override {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(kv::test::patienceMs);
        }
    }
    QString listsFolder() const { return home.filePath(QStringLiteral("config/Kestrovane/lists")); }
    QString settingsFile() const { return home.filePath(QStringLiteral("config/Kestrovane/Kestrovane.conf")); }

    // A compress list of pending pictures, for the app to be at work on when it is told to end: a few plain ones,
    // or three noisy ones a worker, which keep every worker busy for a while.
    enum class Pictures { Plain, Busy };
    QStringList storePendingList(Pictures pictures = Pictures::Plain) {
        kv::SettingsPreferences preferences(settingsFile());
        kv::FileListStore list(preferences, QString::fromLatin1(kv::ImageCompressViewModel::filesListKey),
                               kv::FileListStore::Diagnostics::Quiet);
        const bool busy = pictures == Pictures::Busy;
        const int count = busy ? 3 * std::max(QThread::idealThreadCount(), 2) : 8;
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = home.filePath(QStringLiteral("Pictures/p%1.png").arg(i));
            QImage image = busy ? noise(1600, 1200, quint32(i)) : QImage(640, 480, QImage::Format_RGB32);
            if (!busy)
                image.fill(QColor::fromHsv(i * 40, 200, 220));
            EXPECT_TRUE(image.save(path, "PNG"));
            list.append(kv::FileItem::forFile(path, QFileInfo(path).size()));
            paths.append(path);
        }
        list.save();
        preferences.sync();
        return paths;
    }
    // Starts the application; true once it has read its list.
    bool launch() {
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(KV_BUILD_DIR "/kestrovane"), {});
        return kv::test::eventually([this] {
            return output.contains("restoreFiles") || app.state() == QProcess::NotRunning;
        }) && app.state() == QProcess::Running;
    }
    // The converter, open on a list whose only entry is a drawing that takes ages to draw.
    QString storePendingDrawing() {
        const QString path = home.filePath(QStringLiteral("Pictures/slow.svg"));
        kv::test::writeFile(path, kv::test::drawingTakingAges());
        kv::SettingsPreferences preferences(settingsFile());
        kv::FileListStore list(preferences, QString::fromLatin1(kv::ImageConverterViewModel::filesListKey),
                               kv::FileListStore::Diagnostics::Quiet);
        list.append(kv::FileItem::forFile(path, QFileInfo(path).size()));
        list.save();
        preferences.setString(QLatin1String(kv::SelectionMemory::kItemKey), QStringLiteral("image_converter"));
        preferences.setDouble(QLatin1String(kv::SelectionMemory::kTimestampKey),
                              double(QDateTime::currentSecsSinceEpoch()));
        preferences.sync();
        return path;
    }
    QList<kv::FileItem> storedConverterList() {
        kv::SettingsPreferences preferences(settingsFile());
        return kv::StoredFileList(preferences, QString::fromLatin1(kv::ImageConverterViewModel::filesListKey)).read().items;
    }
    QList<kv::FileItem> storedCompressList() {
        kv::SettingsPreferences preferences(settingsFile());
        return kv::StoredFileList(preferences, QString::fromLatin1(kv::ImageCompressViewModel::filesListKey)).read().items;
    }
    bool ended() {
        return kv::test::eventually([this] { return app.state() == QProcess::NotRunning; });
    }
    QByteArray crashRecord() const {
        QFile file(kv::crashes::recordFile(listsFolder()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no record)");
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QProcess app;
    QByteArray output;
};

TEST_F(AppEnds, AClosedTerminalEndsTheAppAsTheSessionsEndDoes) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        storePendingList();
        output.clear();
        ASSERT_TRUE(launch()) << output.constData();
        ::kill(pid_t(app.processId()), signal);
        ASSERT_TRUE(ended());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_EQ(crashRecord(), QByteArray());
    }
}

// A session's end signals the whole process group: the drawing's process may end before the app has begun to
// quit. The drawing is no fault of librsvg's: its entry stays pending, to run again at the next start.
TEST_F(AppEnds, ASessionsEndWhileADrawingIsDrawnLeavesItPending) {
    const QString drawing = storePendingDrawing();
    // A group of its own, as a session's programs have.
    app.setChildProcessModifier([] { ::setpgid(0, 0); });
    ASSERT_TRUE(launch()) << output.constData();
    const pid_t group = pid_t(app.processId());
    ASSERT_TRUE(kv::test::eventually([&] { return !kv::test::childrenNamed(group, "svgrender").isEmpty(); }))
        << "the converter draws its pending drawing";
    ::kill(-group, SIGTERM);
    ASSERT_TRUE(ended());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(crashRecord(), QByteArray());
    const QList<kv::FileItem> stored = storedConverterList();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].path, drawing);
    EXPECT_EQ(stored[0].status.kind(), kv::ProcessingStatus::Kind::Pending) << stored[0].status.errorMessage().toStdString();
}

// A lost display ends the application (Qt and Xlib would exit() under the jobs still running, and a worker would
// meet static objects already gone): it ends without a crash, whatever was at work, and each picture is either
// done or still pending, to run again at the next start; no picture is lost or cut short, and no temporary stays.
TEST_F(AppEnds, ALostDisplayIsNoCrash) {
    // A display of its own, numbered away from any other the machine may have.
    QProcess server;
    int display = 0;
    for (display = 200 + int(::getpid() % 500); QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display));)
        ++display;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(display), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("800x600x24")});
    ASSERT_TRUE(server.waitForStarted(kv::test::patienceMs)) << "Xvfb is part of the test tools";
    ASSERT_TRUE(kv::test::eventually([&] {
        return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) || server.state() != QProcess::Running;
    }));
    ASSERT_EQ(server.state(), QProcess::Running);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    const QStringList pictures = storePendingList(Pictures::Busy);
    QHash<QString, QByteArray> before;
    for (const QString& path : pictures)
        before.insert(path, kv::test::readFile(path));
    ASSERT_TRUE(launch()) << output.constData();
    // The display goes while the pictures are at work.
    ASSERT_TRUE(kv::test::eventually([&] {
        return !kv::test::childrenNamed(pid_t(app.processId()), "pngquant").isEmpty();
    })) << "the app compresses its pending pictures";

    server.kill();
    ASSERT_TRUE(server.waitForFinished(kv::test::patienceMs));
    ASSERT_TRUE(ended());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "ended by signal " << app.exitCode();
    EXPECT_EQ(crashRecord(), QByteArray());
    const QList<kv::FileItem> stored = storedCompressList();
    ASSERT_EQ(stored.size(), pictures.size());
    for (const kv::FileItem& item : stored) {
        SCOPED_TRACE(item.path.toStdString());
        EXPECT_TRUE(item.status.kind() == kv::ProcessingStatus::Kind::Pending
                    || item.status.kind() == kv::ProcessingStatus::Kind::Completed)
            << item.status.errorMessage().toStdString();
        // A picture is as it was, or compressed whole in its place.
        const QByteArray now = kv::test::readFile(item.path);
        if (now != before.value(item.path)) {
            EXPECT_FALSE(QImage::fromData(now, "PNG").isNull());
        }
    }
    const QDir temporaries(home.filePath(QStringLiteral("tmp")));
    EXPECT_TRUE(temporaries.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << temporaries.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u' ').toStdString();
}

} // namespace
