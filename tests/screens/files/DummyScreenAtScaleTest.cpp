// SPDX-License-Identifier: MIT
// The dummy tool's screen beside a long list: what the table does per finished file stays the same however many
// files are listed, Clear All deletes every listed file away from the main thread and says how many, and a
// click on a row's button in a scrolled list acts at once.
#include "dummy/DummyFileViewModel.h"
#include "dummy/DummyFileViewModelTestSupport.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "schema/SchemaLibrary.h"
#include "screens/files/dummy/DummyFileGeneratorView.h"
#include "screens/files/dummy/DummySettingsPanelView.h"
#include "screens/frame/FileTableView.h"
#include "screens/frame/ListFollower.h"
#include "screens/frame/RowActionButtons.h"
#include "screens/frame/ScreenDialogs.h"
#include "support/ManualPaceClock.h"
#include "support/Patience.h"
#include "widgets/FileRevealer.h"
#include "widgets/NumericStepperField.h"
#include "widgets/ScreenHeader.h"
#include "workflows/ModelRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <memory>

using kv::DummyFileGeneratorView;
using kv::DummyFileViewModel;
using kv::FileItem;
using kv::ProcessingStatus;

namespace {

class ConfirmingDialogs : public kv::ScreenDialogs {
public:
    void chooseFiles(QWidget*, const QString&, const QStringList&, FilesChosen chosen) override { chosen({}); }
    void chooseFolder(QWidget*, const QString&, const QString&, FolderChosen chosen) override { chosen(std::nullopt); }
    QWidget* confirm(QWidget*, const Confirmation& confirmation, Answered answered) override {
        messages << confirmation.message;
        answered(true);
        return nullptr;
    }
    QStringList messages;
};

class NoRevealer : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return true; }
};

// A file of `bytes` at `path`; its path back.
QString makeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

FileItem entryFor(const QString& path, ProcessingStatus status) {
    FileItem item = FileItem::forFile(path, 0);
    item.status = status;
    if (status.kind() == ProcessingStatus::Kind::Completed) {
        item.outputPath = path;
        item.outputSize = QFileInfo(path).size();
    }
    return item;
}

// A dummy screen at the default window's share over its own store and registry, writing through a gate, its
// drawing paced by a clock that moves only when the test moves it.
struct DummyWorld {
    // The screen over a list that already holds `listed`.
    void showScreen(const QList<FileItem>& listed) {
        kv::Preferences& store = preferences;
        auto writer = std::shared_ptr<const kv::DummyFileJobService>(gated);
        models.registerFactory<DummyFileViewModel>([&store, writer] {
            return std::make_unique<DummyFileViewModel>(store, std::make_shared<kv::SchemaLibrary>(store), writer);
        });
        models.model<DummyFileViewModel>()->fileList().replaceAll(listed);
        screen = std::make_unique<DummyFileGeneratorView>(context, &dialogs);
        screen->resize(880, 670);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get(), kv::test::patienceMs))
            ADD_FAILURE() << "the screen did not show";
    }
    DummyFileViewModel& model() { return screen->model(); }
    kv::FileTableView& table() { return *screen->table(); }
    QToolButton* toolbarButton(const char* actionName) {
        return screen->header()->buttonFor(screen->action(QString::fromLatin1(actionName)));
    }

    kv::MemoryPreferences preferences;
    std::shared_ptr<kv::test::GatedDummyWriter> gated = std::make_shared<kv::test::GatedDummyWriter>();
    kv::ModelRegistry models;
    NoRevealer revealer;
    ConfirmingDialogs dialogs;
    kv::test::ManualPaceClock clock;
    kv::ScreenContext context{models, preferences, revealer, clock};
    std::unique_ptr<DummyFileGeneratorView> screen;
};

class DummyScreenAtScale : public ::testing::Test, public DummyWorld {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QTemporaryDir folder;
};

// Listed entries whose files are on disk, as an earlier batch left them.
QList<FileItem> finishedFiles(const QString& folder, int count) {
    QList<FileItem> items;
    for (int i = 0; i < count; ++i)
        items << entryFor(makeFile(QDir(folder).filePath(QStringLiteral("earlier_%1.txt").arg(i))),
                          ProcessingStatus::completed());
    return items;
}

// The table's work for each of the files of a batch, released one at a time, beside `listed` earlier files.
std::vector<qint64> workPerFinishedFile(DummyWorld& test, const QString& folder, int listed, int batch) {
    const QString earlier = QDir(folder).filePath(QStringLiteral("earlier"));
    QDir().mkpath(earlier);
    test.showScreen(finishedFiles(earlier, listed));
    // Every change reaches the table at once, so that each file's share of the table's work can be told.
    test.screen->setDrawingInterval(0);
    DummyFileViewModel& model = test.model();
    model.setOutputFolder(QDir(folder).filePath(QStringLiteral("out")));
    model.setFileType(kv::DummyFileType::Document);
    model.setNumberOfFiles(batch);
    QTest::mouseClick(test.toolbarButton("generateAction"), Qt::LeftButton);
    std::vector<qint64> work;
    int finished = 0;
    QObject::connect(&model, &DummyFileViewModel::fileFinished, &model, [&finished] { ++finished; });
    for (int file = 0; file < batch; ++file) {
        const qint64 before = test.table().work().total();
        test.gated->release();
        if (!kv::test::eventually([&] { return finished == file + 1; }))
            return {};
        // Whatever the table was told, it has done by now.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        work.push_back(test.table().work().total() - before);
    }
    return work;
}

// What the table does for a finished file (entries it compares, rows it measures, relayouts, row buttons it
// updates) is the same when the list holds forty entries as when it holds ten thousand.
TEST_F(DummyScreenAtScale, EachFinishedFileCostsTheTableTheSameAtAnyListLength) {
    const int batch = 12;
    QTemporaryDir shortFolder;
    DummyWorld shortWorld;
    const std::vector<qint64> shortList = workPerFinishedFile(shortWorld, shortFolder.path(), 40, batch);
    ASSERT_EQ(shortList.size(), std::size_t(batch));
    shortWorld.screen.reset();
    DummyWorld longWorld;
    const std::vector<qint64> longList = workPerFinishedFile(longWorld, folder.path(), 10000, batch);
    ASSERT_EQ(longList.size(), std::size_t(batch));
    ASSERT_EQ(longWorld.screen->tableModel().rowCount(), 10000 + batch);
    // The first files settle the view (the progress strip appears, the list scrolls to follow the batch).
    for (int file = 2; file < batch; ++file) {
        EXPECT_EQ(longList[std::size_t(file)], shortList[std::size_t(file)]) << "file " << file;
        EXPECT_LT(longList[std::size_t(file)], 40) << "file " << file;
    }
}

// A fast batch reaches the table at the pace the window is drawn: while no time passes, however many files
// the batch makes, the table is brought up to date as the batch begins and as it ends, and every file is
// listed and finished in the end.
TEST_F(DummyScreenAtScale, AFastBatchReachesTheTableAtTheWindowsPace) {
    showScreen({});
    model().setOutputFolder(folder.path());
    model().setFileType(kv::DummyFileType::Document);
    const int files = 300;
    model().setNumberOfFiles(files);
    gated->open();
    clock.advance(1000); // the screen has been open a moment
    const int before = screen->listFollower().updates();
    QTest::mouseClick(toolbarButton("generateAction"), Qt::LeftButton);
    ASSERT_TRUE(kv::test::eventually([this] { return !model().isGenerating(); }));
    ASSERT_EQ(screen->tableModel().rowCount(), files);
    for (int row = 0; row < files; ++row)
        ASSERT_EQ(screen->tableModel().entry(row)->status.kind(), ProcessingStatus::Kind::Completed) << row;
    EXPECT_EQ(screen->listFollower().updates() - before, 2) << "the table followed the files, not the clock";
    // Once the batch has ended, changes reach the table at once again.
    model().fileList().update(model().files().constFirst().id,
                              [](FileItem& item) { item.status = ProcessingStatus::failed(QStringLiteral("x")); });
    EXPECT_EQ(screen->tableModel().entry(0)->status.kind(), ProcessingStatus::Kind::Failed);
}

// A batch whose files finish 10 ms apart by the clock: the table is brought up to date at most once in any
// 40 ms, never falls more than 40 ms behind the list, and each time shows the whole list as it is then. The
// last file reaches it at once.
TEST_F(DummyScreenAtScale, TheTableFollowsABatchOncePerIntervalOfTheClock) {
    showScreen({});
    model().setOutputFolder(folder.path());
    model().setFileType(kv::DummyFileType::Document);
    const int files = 30;
    const qint64 interval = 40;
    model().setNumberOfFiles(files);
    int finished = 0;
    QObject::connect(&model(), &DummyFileViewModel::fileFinished, &model(), [&finished] { ++finished; });
    const kv::ListFollower& follower = screen->listFollower();
    clock.advance(1000); // the screen has been open a moment
    const int before = follower.updates();
    QTest::mouseClick(toolbarButton("generateAction"), Qt::LeftButton);
    ASSERT_EQ(follower.updates() - before, 1) << "the batch's first file is listed at once";
    ASSERT_EQ(screen->tableModel().rowCount(), 1);
    int seen = follower.updates();
    qint64 lastUpdate = clock.now();
    for (int file = 1; file < files; ++file) {
        SCOPED_TRACE(file);
        gated->release();
        ASSERT_TRUE(kv::test::eventually([&] { return finished == file; }));
        clock.advance(10);
        if (follower.updates() != seen) {
            EXPECT_EQ(follower.updates() - seen, 1);
            EXPECT_GE(clock.now() - lastUpdate, interval) << "brought up to date twice in one interval";
            seen = follower.updates();
            lastUpdate = clock.now();
            ASSERT_EQ(screen->tableModel().rowCount(), model().files().size());
            EXPECT_EQ(screen->tableModel().entry(file - 1)->status.kind(), ProcessingStatus::Kind::Completed);
        }
        EXPECT_LT(clock.now() - lastUpdate, interval) << "the table fell an interval behind";
    }
    EXPECT_GE(follower.updates() - before, (files - 1) * 10 / interval);
    gated->release();
    ASSERT_TRUE(kv::test::eventually([this] { return !model().isGenerating(); }));
    for (int row = 0; row < files; ++row)
        ASSERT_EQ(screen->tableModel().entry(row)->status.kind(), ProcessingStatus::Kind::Completed) << row;
}

// Clear All of finished and cut-short entries deletes the output of each, else the file its entry names, on a
// worker: the list is empty at once while the files go, then they are gone. A failed entry's name, now taken by
// someone else's file, is left alone.
TEST_F(DummyScreenAtScale, ClearAllDeletesEveryListedFileAwayFromTheWindow) {
    const QString done = makeFile(folder.filePath("dummy_1KB_1.txt"));
    const QString alsoDone = makeFile(folder.filePath("dummy_1KB_2.txt"));
    const QString pending = makeFile(folder.filePath("dummy_1KB_545.txt"));
    const QString processing = makeFile(folder.filePath("dummy_1KB_546.txt"));
    const QString notOurs = makeFile(folder.filePath("dummy_1KB_547.txt"));
    FileItem failed = entryFor(notOurs, ProcessingStatus::failed(QStringLiteral("disk full")));
    showScreen({entryFor(done, ProcessingStatus::completed()), entryFor(alsoDone, ProcessingStatus::completed()),
                entryFor(pending, ProcessingStatus::pending()), entryFor(processing, ProcessingStatus::processing()),
                failed});
    ASSERT_EQ(screen->tableModel().rowCount(), 5);

    // Every worker of the pool is busy: the deletion can only wait its turn there, never run in the window.
    QSemaphore hold;
    QList<QFuture<void>> blockers;
    for (int i = 0; i < kv::jobPool().maxThreadCount(); ++i)
        blockers << QtConcurrent::run(&kv::jobPool(), [&hold] { hold.acquire(); });
    QSignalSpy finished(&model(), &DummyFileViewModel::deletionFinished);
    QTest::mouseClick(toolbarButton("clearAllAction"), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.constFirst(), DummyFileGeneratorView::clearAllMessage(4));
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(done)) << "deleted in the window's thread";
    EXPECT_TRUE(finished.isEmpty());

    hold.release(int(blockers.size()));
    ASSERT_TRUE(finished.wait(kv::test::patienceMs) || !finished.isEmpty());
    for (const QString& path : {done, alsoDone, pending, processing})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    for (QFuture<void>& blocker : blockers)
        blocker.waitForFinished();
}

// The confirmation counts the files in the reader's own digits, one file in the singular.
TEST(DummyClearAllMessage, CountsInTheLocalesDigitsAndNumber) {
    const QLocale before;
    const struct {
        QLocale locale;
        int count;
        const char* shows;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 11048, "11,048 generated files"},
        {QLocale(QLocale::German, QLocale::Germany), 11048, "11.048 generated files"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 2, "2 generated files"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1, "1 generated file "},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        const QString message = DummyFileGeneratorView::clearAllMessage(c.count);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.shows))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("(s)"))) << message.toStdString();
    }
    QLocale::setDefault(before);
    EXPECT_EQ(DummyFileGeneratorView::clearAllMessage(0), kv::L("dummy_clear_all_confirmation_message_none"));
}

// Typing in a settings field, then wheeling the list to its end and clicking the last row's eye button: the
// preview opens with that one click, and the list stays where the wheel left it.
TEST_F(DummyScreenAtScale, TheFirstClickOnARowButtonOfAScrolledListActs) {
    QList<FileItem> images;
    for (int i = 0; i < 60; ++i) {
        const QString path = folder.filePath(QStringLiteral("dummy_8x8_%1.png").arg(i + 1));
        ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(path));
        images << entryFor(path, ProcessingStatus::completed());
    }
    showScreen(images);
    QLineEdit* field = screen->settingsPanel()->numberOfFilesField()->textField();
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    QScrollBar* scroll = table().verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    while (scroll->value() < scroll->maximum()) {
        const int before = scroll->value();
        QWheelEvent wheel(QPointF(50, 50), table().viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table().viewport(), &wheel);
        ASSERT_GT(scroll->value(), before);
    }
    QCoreApplication::processEvents(); // the rows' buttons take their places
    const int bottom = scroll->value();
    auto* actions = dynamic_cast<kv::RowActionButtons*>(table().actionsView(59));
    ASSERT_NE(actions, nullptr);
    QToolButton* eye = actions->button(QStringLiteral("previewButton"));
    ASSERT_TRUE(eye && eye->isVisible() && eye->isEnabled());

    // A click as the desktop delivers it: the press first gives the keyboard to the list (the button takes
    // none), then reaches the button.
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(screen->focusWidget(), &table()) << "the keyboard is on the list";
    EXPECT_NE(screen->previewWindows().window(), nullptr) << "the click did not open the preview";
    EXPECT_EQ(scroll->value(), bottom) << "the list moved under the pointer";
    EXPECT_EQ(table().currentIndex().row(), 59) << "the keyboard carries on from the clicked row";
    if (QWidget* preview = screen->previewWindows().window())
        preview->close();
}

} // namespace
