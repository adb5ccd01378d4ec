// SPDX-License-Identifier: MIT
// The application started more than once over one user's stored lists, as real processes: each pending entry
// is processed once, in one process, and a launch that does not own the lists never touches them.
#include "LaunchHome.h"
#include "platform/Preferences.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/FileItem.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageCompressViewModel.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using kv::FileItem;
using kv::ProcessingStatus;

namespace {

const QString listKey = QString::fromLatin1(kv::ImageCompressViewModel::filesListKey);

// One launch of the application binary, its standard output gathered as it comes.
class Launch {
public:
    explicit Launch(const QProcessEnvironment& environment) {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_process.readAllStandardOutput(); });
        m_process.start(QStringLiteral(KV_BUILD_DIR "/kestrovane"), {});
    }
    ~Launch() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kv::test::patienceMs);
        }
    }
    QString output() const { return QString::fromUtf8(m_output); }
    int count(const QString& text) const { return int(output().count(text)); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    // Ends it as the session does (it quits as through the menu), or as a crash does.
    void terminate() { m_process.terminate(); }
    void kill() { m_process.kill(); }

private:
    QProcess m_process;
    QByteArray m_output;
};

using kv::test::eventually;

class TwoLaunches : public ::testing::Test {
protected:
    TwoLaunches() {
        environment = kv::test::launchEnvironment(home);
        // A launch started together with the owner waits for it to start, however slowly a busy machine starts
        // it: giving up would be a verdict on the machine's speed. It still gives up before the test stops waiting
        // for it, so that a hang of the owner shows as the owner's.
        environment.insert(QStringLiteral("KESTROVANE_LAUNCH_PATIENCE_MS"),
                           QString::number(kv::test::patienceMs - 30000));
    }
    // The settings file the application reads, and its lists beside it.
    QString settingsFile() const { return home.filePath(QStringLiteral("config/Kestrovane/Kestrovane.conf")); }

    // A stored compress list of `count` small JPEGs, every one pending, with Replace Original on.
    QList<FileItem> storePendingList(int count) {
        kv::SettingsPreferences preferences(settingsFile());
        preferences.setBool(QStringLiteral("compression_replace_original"), true);
        kv::FileListStore list(preferences, listKey, kv::FileListStore::Diagnostics::Quiet);
        for (int i = 1; i <= count; ++i) {
            const QString path = home.filePath(QStringLiteral("Pictures/p%1.jpg").arg(i, 3, 10, QChar(u'0')));
            QImage image(48, 32, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
            EXPECT_TRUE(image.save(path, "JPEG", 98));
            list.append(FileItem::forFile(path, QFileInfo(path).size()));
        }
        list.save();
        preferences.sync();
        return list.items();
    }
    QList<FileItem> storedList() {
        kv::SettingsPreferences preferences(settingsFile());
        return kv::FileListStore(preferences, listKey, kv::FileListStore::Diagnostics::Quiet).load();
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
};

// Two launches over 60 pending entries with Replace Original on, started at the same moment or the second while
// the first is at work: one owns the list and compresses each original once; the other asks it for a window and
// ends without reading the list.
TEST_F(TwoLaunches, EachPendingEntryIsProcessedOnceInOneProcess) {
    for (const bool together : {true, false}) {
        SCOPED_TRACE(together ? "started together" : "the second while the first is at work");
        const QList<FileItem> pending = storePendingList(60);
        auto first = std::make_unique<Launch>(environment);
        if (!together) {
            ASSERT_TRUE(eventually([&] { return first->count(QStringLiteral("compressFile - start for")) > 0; }));
        }
        auto second = std::make_unique<Launch>(environment);

        const auto bothRead = [&] {
            return first->count(QStringLiteral("restoreFiles")) > 0 && second->count(QStringLiteral("restoreFiles")) > 0;
        };
        ASSERT_TRUE(eventually([&] { return first->finished() || second->finished() || bothRead(); }));
        ASSERT_FALSE(bothRead()) << "both launches took the list";
        Launch* owner = first->finished() ? second.get() : first.get();
        Launch* other = first->finished() ? first.get() : second.get();
        EXPECT_EQ(other->exitCode(), 0);
        EXPECT_EQ(other->count(QStringLiteral("loadFiles")) + other->count(QStringLiteral("restoreFiles"))
                      + other->count(QStringLiteral("compressFile")),
                  0)
            << other->output().toStdString();
        ASSERT_TRUE(eventually([&] {
            return owner->count(QStringLiteral("updated FileItem as completed for")) == pending.size() || owner->finished();
        })) << owner->output().toStdString();
        EXPECT_EQ(owner->count(QStringLiteral("[KestrovaneApp] another launch asked for a window")), 1);
        owner->terminate();
        ASSERT_TRUE(eventually([&] { return owner->finished(); }));
        EXPECT_EQ(owner->exitCode(), 0);

        for (const FileItem& item : pending)
            EXPECT_EQ(owner->count(QStringLiteral("compressFile - start for: ") + item.name + QLatin1Char('\n')), 1)
                << item.name.toStdString();
        const QList<FileItem> stored = storedList();
        ASSERT_EQ(stored.size(), pending.size());
        for (const FileItem& item : stored) {
            EXPECT_EQ(item.status, ProcessingStatus::completed()) << item.name.toStdString();
            EXPECT_EQ(item.outputPath, item.path);
        }
        EXPECT_EQ(kv::test::folderEntries(home.filePath(QStringLiteral("Pictures"))).size(), pending.size())
            << "no second copy beside an original";
        QDir(home.filePath(QStringLiteral("Pictures"))).removeRecursively();
        QDir().mkpath(home.filePath(QStringLiteral("Pictures")));
    }
}

// An owner that crashed holds nothing: the kernel let go of its lock, and the next launch owns the lists and
// answers the launches after it.
TEST_F(TwoLaunches, ACrashedOwnerNeverBlocksTheNextLaunch) {
    storePendingList(2);
    Launch crashed(environment);
    ASSERT_TRUE(eventually([&] { return crashed.count(QStringLiteral("restoreFiles")) > 0; })) << crashed.output().toStdString();
    crashed.kill();
    ASSERT_TRUE(eventually([&] { return crashed.finished(); }));

    Launch next(environment);
    ASSERT_TRUE(eventually([&] { return next.count(QStringLiteral("restoreFiles")) > 0 || next.finished(); }))
        << next.output().toStdString();
    EXPECT_TRUE(next.running());
    Launch after(environment);
    ASSERT_TRUE(eventually([&] { return after.finished(); }));
    EXPECT_EQ(after.exitCode(), 0);
    EXPECT_EQ(after.count(QStringLiteral("restoreFiles")), 0);
    next.terminate();
    ASSERT_TRUE(eventually([&] { return next.finished(); }));
}

} // namespace
