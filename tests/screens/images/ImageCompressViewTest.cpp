// SPDX-License-Identifier: MIT
#include "ScreenFixtures.h"

#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "screens/images/compare/CompressPreviewSheet.h"
#include "screens/images/compress/CompressSettingsPanelView.h"
#include "screens/images/compress/ImageCompressView.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileIntake.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/PanelVisibility.h"
#include "screens/frame/RowActionButtons.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/ImageCompressViewModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using kv::FileItem;
using kv::ImageCompressView;
using kv::ImageCompressViewModel;
using kv::ProcessingStatus;
using kv::test::GatedCompressionService;
using kv::test::ScreenWorld;
using Kind = ProcessingStatus::Kind;

namespace {

using kv::test::eventually;

// Each test gets a fresh temporary directory with an "out" folder. A gated compression service
// writes into that folder, and a ScreenWorld is built over it. Jobs are held inside the service
// until open() is called, so a test can look at rows while they are still pending.
class ImageCompressViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The out folder is created before the service, because the service is given its path.
        ASSERT_TRUE(QDir().mkpath(outFolder()));
        service = std::make_shared<GatedCompressionService>(outFolder());
        world = std::make_unique<ScreenWorld>(service);
        // The clipboard is shared by the whole desktop. Clearing it keeps a previous test's paste
        // data from leaking into this one.
        QApplication::clipboard()->clear();
    }
    // Opening the gate lets any held job end. The test then waits for the pool and processes
    // events, so the queued results are delivered while the world and the directory still exist.
    void TearDown() override {
        service->open();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    QString outFolder() const { return dir.filePath(QStringLiteral("out")); }
    // The helper writes the bytes under the temporary directory and returns the full path. Writing
    // the same name twice overwrites the file.
    QString file(const QString& name, const QByteArray& bytes = "image bytes") const {
        kv::test::writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    std::unique_ptr<ImageCompressView> makeScreen() {
        return std::make_unique<ImageCompressView>(world->context, &world->dialogs);
    }
    // The model comes from the world's registry and not from a screen. Every compress screen built
    // from this world shows the same model.
    ImageCompressViewModel& model() { return *world->models.model<ImageCompressViewModel>(); }
    QStringList rowNames(ImageCompressView& screen) {
        QStringList names;
        for (int row = 0; row < screen.tableModel().rowCount(); ++row)
            names.append(screen.tableModel().entry(row)->name);
        return names;
    }
    // Lets every job finish and waits until each listed entry has its result.
    void finishJobs() {
        service->open();
        // Pending and Processing are the only states the wait treats as unfinished. An empty list
        // counts as finished straight away.
        ASSERT_TRUE(eventually([&] {
            for (const FileItem& item : model().files()) {
                if (item.status.kind() == Kind::Pending || item.status.kind() == Kind::Processing)
                    return false;
            }
            return true;
        }));
    }
    // The helper sends a drag-enter and then a drop, both offering copy and move. If taken is
    // given, it receives the action the screen set on the drop event.
    static void drop(QWidget& target, const QList<QUrl>& urls, Qt::DropAction* taken = nullptr) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &dropEvent);
        if (taken)
            *taken = dropEvent.dropAction();
    }
    // QClipboard takes ownership of the QMimeData given to setMimeData, so the new object here is
    // never deleted by the test.
    static void putOnClipboard(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        QApplication::clipboard()->setMimeData(data);
    }

    QTemporaryDir dir;
    std::shared_ptr<GatedCompressionService> service;
    std::unique_ptr<ScreenWorld> world;
};

} // namespace

// Five URLs are dropped: a PNG, a web address, a PDF, an earlier output and a JPEG. Only the two
// local images should be added after the first row, and the PDF should be left in place on disk.
TEST_F(ImageCompressViewTest, DropOfMixedUrlsAddsTheImagesAsCopiesAndSkipsOutputs) {
    auto screen = makeScreen();
    QAbstractItemModelTester tester(&screen->tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // First an entry with an output, so that dropping that output back can be refused.
    screen->addDroppedFiles({QUrl::fromLocalFile(file("first.png"))});
    finishJobs();
    // The first row's output path is kept so it can be dropped back and refused.
    const QString output = *model().files()[0].outputPath;

    const QString png = file("a.png"), jpeg = file("b.jpeg"), pdf = file("c.pdf");
    Qt::DropAction taken = Qt::IgnoreAction;
    drop(*screen,
         {QUrl::fromLocalFile(png), QUrl(QStringLiteral("https://example.org/d.png")), QUrl::fromLocalFile(pdf),
          QUrl::fromLocalFile(output), QUrl::fromLocalFile(jpeg)},
         &taken);
    // A drop is always a copy: the file manager that started it must never delete the source.
    EXPECT_EQ(taken, Qt::CopyAction);
    // The rows may be added after the drop returns, so the test polls for the count.
    ASSERT_TRUE(eventually([&] { return screen->tableModel().rowCount() == 3; }));
    EXPECT_EQ(rowNames(*screen), (QStringList{"first.png", "a.png", "b.jpeg"}));
    EXPECT_TRUE(QFile::exists(png));
    EXPECT_TRUE(QFile::exists(pdf));
}

// The window is shown and made active so that the Ctrl+V key press reaches the screen's paste
// shortcut.
TEST_F(ImageCompressViewTest, PasteRefusesAnOutputAndAddsTheSameInputTwice) {
    auto screen = makeScreen();
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), kv::test::patienceMs));
    const QString input = file("photo.png");

    putOnClipboard({input});
    QTest::keyClick(screen.get(), Qt::Key_V, Qt::ControlModifier);
    // The row is asserted at once, so a paste is expected to add its row synchronously.
    ASSERT_EQ(screen->tableModel().rowCount(), 1);
    finishJobs();
    const QString output = *model().files()[0].outputPath;

    putOnClipboard({output});
    QTest::keyClick(screen.get(), Qt::Key_V, Qt::ControlModifier);
    // The output of an existing row is not taken as a new input.
    EXPECT_EQ(screen->tableModel().rowCount(), 1) << "an output pasted back is not a new input";

    putOnClipboard({input});
    QTest::keyClick(screen.get(), Qt::Key_V, Qt::ControlModifier);
    // Pasting the same input a second time adds a second row. It gets its own id, even though the
    // name is the same.
    ASSERT_EQ(screen->tableModel().rowCount(), 2);
    EXPECT_EQ(rowNames(*screen), (QStringList{"photo.png", "photo.png"}));
    EXPECT_NE(screen->tableModel().entry(0)->id, screen->tableModel().entry(1)->id);
}

// The cases cover plain text, a web address, a mix of a PDF and two images, and a file manager's
// copy format. Only local files of supported image types should become rows.
TEST_F(ImageCompressViewTest, PasteKeepsOnlySupportedFiles) {
    auto screen = makeScreen();
    const QString png = file("a.png"), pdf = file("b.pdf"), webp = file("c.webp");
    const struct {
        const char* what;
        std::function<QMimeData*()> clipboard;
        QStringList added;
    } cases[] = {
        {"text only",
         [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("hello"));
             return data;
         },
         {}},
        {"a web address",
         [] {
             auto* data = new QMimeData;
             data->setUrls({QUrl(QStringLiteral("https://example.org/a.png"))});
             return data;
         },
         {}},
        {"a PDF and two images",
         [&] {
             auto* data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(png), QUrl::fromLocalFile(webp)});
             return data;
         },
         {"a.png", "c.webp"}},
        {"a file manager's copy",
         [&] { return kv::intake::fileCopyData(png); },
         {"a.png"}},
    };
    for (const auto& c : cases) {
        // The list is cleared before each case, so rowNames shows only what that paste added.
        model().clearFiles();
        QApplication::clipboard()->setMimeData(c.clipboard());
        screen->pasteFiles();
        EXPECT_EQ(rowNames(*screen), c.added) << c.what;
    }
}

// An empty choice counts as a cancel. The first name filter the dialog was given must include
// every image pattern listed here.
TEST_F(ImageCompressViewTest, FilePickerOffersTheImageTypesAndAddsWhatWasChosen) {
    auto screen = makeScreen();
    QAction* add = screen->action(QStringLiteral("addFilesAction"));
    ASSERT_NE(add, nullptr);

    world->dialogs.filesToChoose = {};
    add->trigger();
    EXPECT_EQ(world->dialogs.fileRequests, 1);
    EXPECT_EQ(screen->tableModel().rowCount(), 0) << "a cancelled picker adds nothing";
    for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.heic", "*.heif", "*.webp"})
        EXPECT_TRUE(world->dialogs.lastNameFilters.value(0).contains(QLatin1String(pattern))) << pattern;

    // Chosen files are added in the order the dialog returned them.
    world->dialogs.filesToChoose = {file("one.png"), file("two.heic")};
    add->trigger();
    EXPECT_EQ(rowNames(*screen), (QStringList{"one.png", "two.heic"}));
}

// Clear All starts disabled with no rows. Each trigger asks for confirmation, with these three
// localised labels. Only a yes empties the rows, and the action goes back to disabled afterwards.
TEST_F(ImageCompressViewTest, ClearAllAsksFirstAndEmptiesTheStoredListOnlyWhenConfirmed) {
    auto screen = makeScreen();
    QAction* clear = screen->action(QStringLiteral("clearAllAction"));
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isEnabled()) << "nothing to clear";

    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png")), QUrl::fromLocalFile(file("b.png"))});
    EXPECT_TRUE(clear->isEnabled());

    world->dialogs.confirmAnswer = false;
    clear->trigger();
    EXPECT_EQ(world->dialogs.confirmations, 1);
    EXPECT_EQ(world->dialogs.lastConfirmation.title, kv::L("clear_all_confirmation_title"));
    EXPECT_EQ(world->dialogs.lastConfirmation.destructiveButton, kv::L("clear_all_confirmation_button"));
    EXPECT_EQ(world->dialogs.lastConfirmation.cancelButton, kv::L("button_cancel"));
    EXPECT_EQ(screen->tableModel().rowCount(), 2);

    world->dialogs.confirmAnswer = true;
    clear->trigger();
    EXPECT_EQ(world->dialogs.confirmations, 2);
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    EXPECT_FALSE(clear->isEnabled());
    // After the clear, the stored key holds an explicit empty list (Found::List with no items),
    // not a missing entry.
    const kv::StoredFileList::Reading stored =
        kv::StoredFileList(world->preferences, ImageCompressViewModel::filesListKey).read();
    EXPECT_EQ(stored.found, kv::StoredFileList::Found::List);
    EXPECT_TRUE(stored.items.isEmpty());
}

// The settings are backed by a real file. The first block checks that hiding the panel on one
// screen hides it on a second screen of the same world. The sync and the end of the block write
// the file before a new world reopens it.
TEST_F(ImageCompressViewTest, PanelVisibilityIsSharedByScreensAndKeptAfterARestart) {
    const QString settingsFile = dir.filePath(QStringLiteral("Kestrovane.conf"));
    {
        kv::SettingsPreferences preferences(settingsFile);
        ScreenWorld shared(service, &preferences);
        ImageCompressView first(shared.context, &shared.dialogs);
        ImageCompressView second(shared.context, &shared.dialogs);
        EXPECT_TRUE(first.isPanelShown());
        EXPECT_TRUE(second.isPanelShown());

        first.action(QStringLiteral("togglePanelAction"))->trigger();
        EXPECT_FALSE(first.isPanelShown());
        EXPECT_FALSE(second.isPanelShown()) << "hiding the panel on one screen hides it on the others";
        EXPECT_FALSE(second.panel()->isVisibleTo(&second));
        preferences.sync();
    }
    {
        // New preferences over the same file stand for a restart. The hidden state is read back,
        // and toggling it writes true under PanelVisibility::key.
        kv::SettingsPreferences preferences(settingsFile);
        ScreenWorld restarted(service, &preferences);
        ImageCompressView screen(restarted.context, &restarted.dialogs);
        EXPECT_FALSE(screen.isPanelShown()) << "kept after a restart";
        screen.togglePanel();
        EXPECT_TRUE(screen.isPanelShown());
        EXPECT_TRUE(screen.panel()->isVisibleTo(&screen));
        EXPECT_EQ(preferences.boolValue(kv::PanelVisibility::key), true);
    }
}

// waitForCalls(1) ensures the job has reached the held service, so the row exists but has no
// output yet. Preview and reveal are disabled, and the tooltip is just the file name until the job
// completes.
TEST_F(ImageCompressViewTest, PreviewAndRevealWaitForAnOutput) {
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("ok.png"))});
    ASSERT_TRUE(service->waitForCalls(1));
    auto* okActions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(0));
    ASSERT_NE(okActions, nullptr);
    QToolButton* preview = okActions->button(QStringLiteral("previewButton"));
    QToolButton* reveal = okActions->button(QStringLiteral("revealButton"));
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(reveal->isEnabled());
    const QString name = model().files()[0].name;
    EXPECT_EQ(screen->tableModel().index(0, 0).data(Qt::ToolTipRole).toString(), name);

    service->open();
    ASSERT_TRUE(eventually([&] { return model().files()[0].status.kind() == Kind::Completed; }));
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(reveal->isEnabled());
    // Once the row has an output, its name tooltip gains a second line telling the user to drag
    // the row to export.
    EXPECT_EQ(screen->tableModel().index(0, 0).data(Qt::ToolTipRole).toString(),
              name + "\n" + kv::L("action_drag_to_export"));

    // Reveal is expected to pass only the output path to the revealer.
    QTest::mouseClick(reveal, Qt::LeftButton);
    EXPECT_EQ(world->revealer.revealed, QStringList{*model().files()[0].outputPath}) << "the output, never the input";

    // Preview opens a window holding a CompressPreviewSheet for this row's id. The window is
    // closed so it does not outlive the test.
    QTest::mouseClick(preview, Qt::LeftButton);
    ASSERT_NE(screen->previewWindows().window(), nullptr);
    auto* sheet = screen->previewWindows().window()->findChild<kv::CompressPreviewSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->file().id, model().files()[0].id);
    EXPECT_EQ(screen->previewWindows().window()->windowTitle(), kv::L("preview_title"));
    screen->previewWindows().window()->close();
}

// With the service set to fail, the row ends as Failed with no output, so both buttons stay
// disabled and a row drag is refused.
TEST_F(ImageCompressViewTest, FailedRowKeepsPreviewAndRevealDisabled) {
    service->fail = true;
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("broken.png"))});
    finishJobs();
    ASSERT_EQ(model().files()[0].status.kind(), Kind::Failed);
    auto* actions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(0));
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(actions->button(QStringLiteral("previewButton"))->isEnabled());
    EXPECT_FALSE(actions->button(QStringLiteral("revealButton"))->isEnabled());
    EXPECT_FALSE(screen->table()->startRowDrag(0)) << "a row without an output has nothing to drag";
}

// The saving is truncated, not rounded. 1000 to 580 saves 420, or 42%, shown as "-42%". 1000 to 1
// saves 99.9%, shown as "-99%". A larger output, a zero input or a zero output all show "0%". A
// failed row with no output shows no detail.
TEST_F(ImageCompressViewTest, SizeCellShowsTheSavingOnceThereIsAnOutput) {
    const struct {
        qint64 input;
        std::optional<qint64> output;
        const char* detail;
    } cases[] = {
        {1000, 580, "-42%"}, {1000, 1, "-99%"},   {1000, 1000, "0%"}, {1000, 1200, "0%"},
        {0, 100, "0%"},      {1000, 0, "0%"},     {1000, std::nullopt, ""},
    };
    QList<FileItem> stored;
    for (const auto& c : cases) {
        // Naming each file after the current list length gives every case its own input and output
        // file.
        FileItem item = FileItem::forFile(file(QStringLiteral("in%1.png").arg(stored.size())), c.input);
        if (c.output) {
            item.status = ProcessingStatus::completed();
            item.outputSize = *c.output;
            item.outputPath = file(QStringLiteral("out%1.png").arg(stored.size()));
        } else {
            item.status = ProcessingStatus::failed(QStringLiteral("no"));
        }
        stored.append(item);
    }
    // The encoded list is written to the preferences before the screen is made. The test expects
    // all seven entries to appear as rows.
    world->preferences.setBytes(ImageCompressViewModel::filesListKey, kv::encodeFileList(stored));
    auto screen = makeScreen();
    ASSERT_EQ(screen->tableModel().rowCount(), int(std::size(cases)));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const QModelIndex size = screen->tableModel().index(row, 1);
        EXPECT_EQ(size.data(kv::FileTableModel::DetailRole).toString(), QString::fromLatin1(cases[row].detail))
            << cases[row].input << " -> " << cases[row].output.value_or(-1);
        EXPECT_FALSE(size.data().toString().isEmpty());
        // A completed result of its input's very size says why the original's bytes were kept; a larger one is a
        // compressed file written because the original could not be kept.
        const bool kept = cases[row].output && *cases[row].output == cases[row].input && cases[row].input > 0;
        EXPECT_EQ(size.data(Qt::ToolTipRole).toString(), kept ? kv::L("compress_kept_original") : QString())
            << cases[row].input << " -> " << cases[row].output.value_or(-1);
    }
}

// The entry whose output file was never written stays in the table until the screen is shown. Once
// the window is exposed, only the entry with both files on disk is left.
TEST_F(ImageCompressViewTest, OnAppearDropsEntriesWhoseFilesAreGone) {
    FileItem kept = FileItem::forFile(file("kept.png"), 11);
    kept.status = ProcessingStatus::completed();
    kept.outputPath = file("kept-out.png");
    kept.outputSize = 5;
    FileItem outputGone = FileItem::forFile(file("gone.png"), 11);
    outputGone.status = ProcessingStatus::completed();
    outputGone.outputPath = dir.filePath(QStringLiteral("gone-out.png"));
    outputGone.outputSize = 5;
    world->preferences.setBytes(ImageCompressViewModel::filesListKey, kv::encodeFileList({kept, outputGone}));

    auto screen = makeScreen();
    EXPECT_EQ(screen->tableModel().rowCount(), 2);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get(), kv::test::patienceMs));
    EXPECT_EQ(rowNames(*screen), QStringList{"kept.png"});
}

// Copy puts the output on the clipboard while it exists, together with the GNOME copied-files data
// marked as a copy. With the output deleted, Copy falls back to the input. With both deleted, the
// clipboard ends up with no paths.
TEST_F(ImageCompressViewTest, CopyPutsTheOutputThenTheInputOnTheClipboard) {
    auto screen = makeScreen();
    const QString input = file("pic.png");
    screen->addDroppedFiles({QUrl::fromLocalFile(input)});
    finishJobs();
    const QString output = *model().files()[0].outputPath;

    const auto copyRow = [&] {
        // The menu is built with no parent and is owned here, so it is deleted after each copy.
        std::unique_ptr<QMenu> menu(screen->table()->contextMenuFor(screen->tableModel().index(0, 2), nullptr));
        ASSERT_NE(menu, nullptr);
        auto* copy = menu->findChild<QAction*>(QStringLiteral("copyAction"));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), kv::L("action_copy"));
        copy->trigger();
    };
    const auto clipboardPaths = [] {
        return kv::intake::localPaths(kv::intake::clipboardUrls(QApplication::clipboard()->mimeData()));
    };

    copyRow();
    EXPECT_EQ(clipboardPaths(), QStringList{output});
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(QString::fromLatin1(kv::intake::gnomeCopiedFilesType))
                    .startsWith("copy\n"));

    ASSERT_TRUE(QFile::remove(output));
    copyRow();
    EXPECT_EQ(clipboardPaths(), QStringList{input});

    ASSERT_TRUE(QFile::remove(input));
    copyRow();
    EXPECT_TRUE(clipboardPaths().isEmpty()) << "nothing on disk: the clipboard is left empty";
}

// A cancelled dialog leaves the folder unset. Choosing a folder stores it. Choosing the same
// folder again still asks the dialog, making three requests, and keeps the value.
TEST_F(ImageCompressViewTest, OutputFolderChooserStoresAChosenFolderOnly) {
    auto screen = makeScreen();
    auto* choose = screen->settingsPanel()->findChild<QPushButton*>(QStringLiteral("chooseFolderButton"));
    ASSERT_NE(choose, nullptr);

    world->dialogs.folderToChoose = std::nullopt;
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(world->dialogs.folderRequests, 1);
    EXPECT_EQ(world->dialogs.lastFolderTitle, kv::L("config_output_folder_picker_title"));
    EXPECT_EQ(model().outputFolder(), std::nullopt) << "cancelled";

    world->dialogs.folderToChoose = outFolder();
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(model().outputFolder(), outFolder());
    // The same folder again is fine.
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(world->dialogs.folderRequests, 3);
    EXPECT_EQ(model().outputFolder(), outFolder());
}

// Both screens share one model, so a row added through the first appears in the second. The job
// started through the first screen still completes after that screen is destroyed.
TEST_F(ImageCompressViewTest, ScreensShareTheToolsOneModel) {
    auto first = makeScreen();
    auto second = makeScreen();
    EXPECT_EQ(&first->model(), &second->model());
    first->addDroppedFiles({QUrl::fromLocalFile(file("a.png"))});
    EXPECT_EQ(rowNames(*second), QStringList{"a.png"});
    first.reset();
    // The model, and its running job, outlive the screen.
    finishJobs();
    EXPECT_EQ(second->tableModel().entry(0)->status.kind(), Kind::Completed);
}

// The item model tester aborts on any inconsistent signal. The test expects no reset and exactly
// one dataChanged per finished job, each limited to that job's own row.
TEST_F(ImageCompressViewTest, AFinishedJobUpdatesOnlyItsOwnRow) {
    auto screen = makeScreen();
    QAbstractItemModelTester tester(&screen->tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png")), QUrl::fromLocalFile(file("b.png")),
                             QUrl::fromLocalFile(file("c.png"))});
    ASSERT_EQ(screen->tableModel().rowCount(), 3);
    ASSERT_TRUE(service->waitForCalls(3));
    // The three job-start updates are delivered before the spies are made, so the spies count only
    // the changes caused by the jobs finishing.
    QCoreApplication::processEvents(); // the three starts
    QSignalSpy changed(&screen->tableModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&screen->tableModel(), &QAbstractItemModel::modelReset);
    QSignalSpy finished(&model(), &ImageCompressViewModel::jobFinished);
    service->open();
    while (finished.size() < 3)
        ASSERT_TRUE(finished.wait(kv::test::patienceMs));
    EXPECT_TRUE(reset.isEmpty());
    // One dataChanged per finished job, each for that job's row alone.
    ASSERT_EQ(changed.size(), 3);
    QSet<int> rows;
    for (const QList<QVariant>& signal : std::as_const(changed)) {
        const auto top = signal.at(0).value<QModelIndex>();
        const auto bottom = signal.at(1).value<QModelIndex>();
        EXPECT_EQ(top.row(), bottom.row());
        rows.insert(top.row());
        EXPECT_EQ(screen->tableModel().entry(top.row())->status, ProcessingStatus::completed());
    }
    EXPECT_EQ(rows, (QSet<int>{0, 1, 2}));
}
