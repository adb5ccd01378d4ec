// SPDX-License-Identifier: MIT
// The shared frame configured as other tools configure it: every kind of file, no intake at all, buttons of
// the tool's own.
#include "platform/PathBytes.h"
#include "platform/Preferences.h"
#include "screens/frame/FileListScreen.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>

#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kv::FileItem;
using kv::FileListScreen;

namespace {

// A tool whose model is a plain list: added paths become entries at once.
struct PlainTool {
    QList<FileItem> files;
    QStringList added;
    bool running = false;

    FileListScreen::Config config(bool withIntake) {
        FileListScreen::Config config;
        config.titleKey = "batch_rename";
        config.files = [this] { return files; };
        FileListScreen::Column name;
        name.texts = {"table_column_name", 200, [](const FileItem& item) { return item.name; }, {}, {}};
        config.columns = {name};
        if (withIntake) {
            FileListScreen::Intake intake;
            intake.skipOutputs = false;
            intake.addFiles = [this](const QStringList& paths) {
                added += paths;
                for (const QString& path : paths)
                    files.append(FileItem::forFile(path, 1));
            };
            config.intake = intake;
        }
        FileListScreen::ToolbarButton run;
        run.objectName = QStringLiteral("runAction");
        run.titleKey = "toolbar_add_files";
        run.symbol = QStringLiteral("arrow.triangle.2.circlepath");
        run.needsFiles = true;
        run.enabledWhen = [this] { return !running; };
        config.extraButtons = {run};
        config.clearAll = [this] { files.clear(); };
        return config;
    }
};

} // namespace

TEST(FileListScreen, EveryKindOfFileAndOutputsTooWhenTheToolSaysSo) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    kv::test::writeFile(pdf, "%PDF-1.4");
    kv::MemoryPreferences preferences;
    PlainTool tool;
    FileItem done = FileItem::forFile(pdf, 8);
    done.outputPath = pdf;
    tool.files = {done};
    FileListScreen screen(tool.config(true), preferences, nullptr);

    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt")))});
    QApplication::clipboard()->setMimeData(data);
    screen.pasteFiles();
    EXPECT_EQ(tool.added, QStringList{pdf}) << "no type filter, no output filter; a missing file is still skipped";
    screen.refresh();
    EXPECT_EQ(screen.tableModel().rowCount(), 2);
    EXPECT_TRUE(screen.acceptDrops());
}

TEST(FileListScreen, WithoutIntakeThereIsNoAddButtonNoDropAndNoPaste) {
    kv::MemoryPreferences preferences;
    PlainTool tool;
    FileListScreen screen(tool.config(false), preferences, nullptr);
    EXPECT_EQ(screen.action(QStringLiteral("addFilesAction")), nullptr);
    EXPECT_NE(screen.action(QStringLiteral("clearAllAction")), nullptr);
    EXPECT_FALSE(screen.acceptDrops());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.png"));
    kv::test::writeFile(file, "x");
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    QApplication::clipboard()->setMimeData(data);
    screen.pasteFiles();
    screen.addDroppedFiles({QUrl::fromLocalFile(file)});
    EXPECT_TRUE(tool.added.isEmpty());
}

TEST(FileListScreen, ToolButtonsFollowTheListAndTheirOwnCondition) {
    kv::MemoryPreferences preferences;
    PlainTool tool;
    FileListScreen screen(tool.config(true), preferences, nullptr);
    QAction* run = screen.action(QStringLiteral("runAction"));
    ASSERT_NE(run, nullptr);
    const struct {
        int files;
        bool running;
        bool enabled;
    } cases[] = {{0, false, false}, {1, false, true}, {1, true, false}, {0, true, false}};
    for (const auto& c : cases) {
        tool.files.clear();
        for (int i = 0; i < c.files; ++i)
            tool.files.append(FileItem::forFile(QStringLiteral("/tmp/x.png"), 1));
        tool.running = c.running;
        screen.refresh();
        EXPECT_EQ(run->isEnabled(), c.enabled) << c.files << " file(s), running " << c.running;
    }
}

// Ctrl+V with a FIFO among the copied files: the window hands over the real files (a name that is not UTF-8
// included) and returns at once instead of blocking on the FIFO.
TEST(FileListScreen, PastingAFifoSkipsItAndKeepsTheWindowResponsive) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString png = dir.filePath(QStringLiteral("a.png"));
    kv::test::writeFile(png, "x");
    const QByteArray rawName = QFile::encodeName(dir.path()) + "/bad\xFF\xFEname.png";
    const int fd = ::open(rawName.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    kv::MemoryPreferences preferences;
    PlainTool tool;
    FileListScreen screen(tool.config(true), preferences, nullptr);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(png),
                   QUrl(QStringLiteral("file://") + QString::fromLatin1(rawName.toPercentEncoding("/")))});
    QApplication::clipboard()->setMimeData(data);
    QTest::keyClick(&screen, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(tool.added.size(), 2);
    EXPECT_EQ(tool.added.first(), png);
    EXPECT_EQ(kv::pathBytes(tool.added.last()), rawName);
}
