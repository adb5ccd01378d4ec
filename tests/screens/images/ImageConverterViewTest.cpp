// SPDX-License-Identifier: MIT
#include "ScreenFixtures.h"

#include "engine/Errors.h"
#include "platform/ByteCountFormat.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/images/ImageTypes.h"
#include "screens/images/compare/CompareView.h"
#include "screens/images/compare/ConverterPreviewSheet.h"
#include "screens/images/converter/ConverterSettingsPanelView.h"
#include "screens/images/converter/FormatBadge.h"
#include "screens/images/converter/ImageConverterView.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/FileTableView.h"
#include "screens/frame/RowActionButtons.h"
#include "support/Patience.h"
#include "widgets/ScreenHeader.h"
#include "support/TestFiles.h"
#include "workflows/ImageConverterViewModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using kv::FileItem;
using kv::ImageConverterView;
using kv::ImageConverterViewModel;
using kv::FormatBadge;
using kv::ImageFormat;
using kv::ProcessingStatus;
using Kind = kv::ProcessingStatus::Kind;

namespace {

using kv::test::eventually;

// The toolbar button a person clicks for one of the screen's actions.
QToolButton* headerButton(ImageConverterView& screen, const QString& actionName) {
    // Walks every tool button under the screen's header and returns the first whose default action
    // carries the given object name, which is how the header exposes each screen action as a
    // clickable button.
    for (QToolButton* button : screen.header()->findChildren<QToolButton*>()) {
        if (button->defaultAction() && button->defaultAction()->objectName() == actionName)
            return button;
    }
    // No button in the header carries an action with that name.
    return nullptr;
}

// A conversion service that holds every call until the test opens it, remembers the target of each call and
// writes a small output named after the input with the target's extension.
class GatedConversionService : public kv::ConversionJobService {
public:
    // The folder every output is written into; the fixture passes its temporary "out" folder,
    // created before the service exists.
    explicit GatedConversionService(QString outputFolder) : m_outputFolder(std::move(outputFolder)) {}

    // Records the requested target before waiting, so a test can see a call that is still held.
    // Several job threads can block on the gate at once, and open() releases all of them together.
    kv::ProcessingResult convert(const QString& path, const kv::ConversionSettings& settings) const override {
        std::unique_lock lock(m_mutex);
        m_targets.append(settings.targetFormat);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
        // The flag is read only after the gate opens, so setting it while calls are held still
        // makes those calls fail. The thrown error is what turns an entry's status into Failed in
        // the tests below.
        if (fail)
            throw kv::ConversionError(kv::ConversionError::Case::CannotReadImage);
        // Derives the path from replacingOutputPath, so the reported path and the written file
        // always agree; "a.png" with a Bmp target becomes "<out>/a.bmp", which the pass test
        // checks by suffix.
        const QString output = replacingOutputPath(path, settings);
        kv::test::writeFile(output, "converted output bytes");
        kv::ProcessingResult result;
        result.outputPath = output;
        // The size is read back from the file just written, not from the length of the literal.
        result.outputSize = QFileInfo(output).size();
        return result;
    }
    // Keeps only the complete base name, so "archive.tar.png" becomes "archive.tar", then appends
    // the target's extension inside the output folder.
    QString replacingOutputPath(const QString& path, const kv::ConversionSettings& settings) const override {
        return QDir(m_outputFolder).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') +
                                             kv::fileExtension(settings.targetFormat));
    }
    // Matches on the lower-cased suffix and knows only png and webp. Any other suffix, such as
    // tiff, yields an empty string, which the format badge shows as a missing source ("→ WEBP").
    QString detectFormat(const QString& path) const override {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("png"))
            return QStringLiteral("PNG");
        if (suffix == QLatin1String("webp"))
            return QStringLiteral("WebP");
        return {};
    }

    // Sets the flag under the lock and wakes every waiter, so each held convert call rechecks the
    // predicate and goes on.
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Needs no notify, since waiters only need waking when the gate opens. Calls made after this
    // block until the next open().
    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    // Returns a copy taken under the lock, because job threads may still be appending.
    QList<ImageFormat> targets() const {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

    // Once set, every convert call that gets past the gate throws instead of writing an output.
    bool fail = false;

private:
    QString m_outputFolder;
    // The mutex, condition and list are mutable because convert is a const override yet must lock,
    // wait and record.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable QList<ImageFormat> m_targets;
    // Starts closed, so every job is held from the first call until a test or finishJobs opens it.
    bool m_open = false;
};

class ImageConverterViewTest : public ::testing::Test {
protected:
    // The output folder must exist before the service writes into it. The factory lambda holds its
    // own copy of the shared service and refers to the world's preferences by reference, so the
    // model it builds works on the same store the tests read back.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(outFolder()));
        service = std::make_shared<GatedConversionService>(outFolder());
        world = std::make_unique<kv::test::ScreenWorld>(nullptr);
        // A separate copy of the shared pointer lets the lambda own a reference without capturing
        // the fixture.
        auto given = service;
        kv::Preferences& store = world->preferences;
        world->models.registerFactory<ImageConverterViewModel>(
            [&store, given] { return std::make_unique<ImageConverterViewModel>(store, given); });
    }
    // Opens the gate first so held jobs can finish; waiting on the pool with the gate closed would
    // never return. Processing events afterwards delivers queued results before the screen and
    // world are destroyed.
    void TearDown() override {
        service->open();
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }

    QString outFolder() const { return dir.filePath(QStringLiteral("out")); }
    // Writes placeholder bytes, not a real image; the gated service never reads the input, so only
    // its name and suffix matter.
    QString file(const QString& name) const {
        kv::test::writeFile(dir.filePath(name), "image bytes");
        return dir.filePath(name);
    }
    // The output folder is set on the screen's model right after construction, before any file is
    // added, so every job writes into the fixture's folder.
    std::unique_ptr<ImageConverterView> makeScreen() {
        auto screen = std::make_unique<ImageConverterView>(world->context, &world->dialogs);
        screen->model().setOutputFolder(outFolder());
        return screen;
    }
    // Fetches the converter model from the world's registry, the one the registered factory
    // builds.
    ImageConverterViewModel& model() { return *world->models.model<ImageConverterViewModel>(); }
    // Leaves the gate open. A test that wants later jobs held must call close() again, as several
    // tests below do.
    void finishJobs() {
        service->open();
        // Polls until no entry is Pending or Processing and no pass is running. Checking the rows
        // alone could pass in the moment between a pass's last job and the pass ending.
        ASSERT_TRUE(eventually([&] {
            for (const FileItem& item : model().files()) {
                if (item.status.kind() == Kind::Pending || item.status.kind() == Kind::Processing)
                    return false;
            }
            return !model().isConvertingAll();
        }));
    }

    QTemporaryDir dir;
    std::shared_ptr<GatedConversionService> service;
    std::unique_ptr<kv::test::ScreenWorld> world;
};

} // namespace

// Each case gives the source and target passed in, the label expected on each side (upper-cased,
// or absent) and the whole badge text. A missing side drops its label but keeps the arrow.
TEST(FormatBadge, ShowsTheFormatsItHasInUpperCase) {
    const std::optional<QString> none;
    const struct {
        std::optional<QString> source, target;
        std::optional<QString> sourceLabel, targetLabel;
        const char* text;
    } cases[] = {
        {QStringLiteral("PNG"), QStringLiteral("WebP"), QStringLiteral("PNG"), QStringLiteral("WEBP"), "PNG → WEBP"},
        {QStringLiteral("WebP"), QStringLiteral("JPEG"), QStringLiteral("WEBP"), QStringLiteral("JPEG"), "WEBP → JPEG"},
        {none, QStringLiteral("ICO"), none, QStringLiteral("ICO"), "→ ICO"},
        {none, none, none, none, "→"},
        // Lower-case i stays a plain I whatever the user's language.
        {QStringLiteral("tiff"), none, QStringLiteral("TIFF"), none, "TIFF →"},
    };
    for (const auto& c : cases) {
        const kv::FormatBadge::Parts parts = kv::FormatBadge::parts(c.source, c.target);
        // The label's text is wrapped in an optional so an absent part compares equal to an absent
        // expectation.
        EXPECT_EQ(parts.source ? std::optional(parts.source->text) : none, c.sourceLabel) << c.text;
        EXPECT_EQ(parts.target ? std::optional(parts.target->text) : none, c.targetLabel) << c.text;
        EXPECT_EQ(kv::FormatBadge::text(c.source, c.target), QString::fromUtf8(c.text));
        // Colour is compared only when both labels exist.
        if (parts.source && parts.target) {
            EXPECT_NE(parts.source->colour, parts.target->colour) << "source and target are told apart by colour";
        }
        // Every label adds width: a badge with both labels is wider than one with the arrow alone.
        if (parts.source || parts.target) {
            // A default Parts has neither label, so its size hint is the arrow alone; any label
            // must make the badge wider.
            EXPECT_GT(kv::FormatBadge::sizeHint(parts).width(), kv::FormatBadge::sizeHint({}).width()) << c.text;
        }
    }
}

TEST_F(ImageConverterViewTest, RowsShowSourceAndTargetFormatAndBothSizesWithoutASaving) {
    auto screen = makeScreen();
    // Fatal mode stops the test at the first inconsistency the tester finds in the table model's
    // signals and indexes.
    QAbstractItemModelTester tester(&screen->tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    kv::FileTableModel& table = screen->tableModel();
    ASSERT_EQ(table.columnCount(), 5);
    // Header texts are looked up through the localization keys rather than compared with fixed
    // English strings.
    const char* headers[] = {"table_column_name", "table_column_format", "table_column_size", "table_column_status",
                             "table_column_actions"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(table.headerData(column, Qt::Horizontal).toString(), kv::L(headers[column]));

    // The target is set before the drop, so both rows record WebP.
    model().setTargetFormat(ImageFormat::WebP);
    // Adding files starts one conversion per file; the gate is closed, so these stay held until
    // finishJobs.
    screen->addDroppedFiles({QUrl::fromLocalFile(file("photo.png")), QUrl::fromLocalFile(file("scan.tiff"))});
    ASSERT_EQ(table.rowCount(), 2);
    // A later change of target does not rewrite the rows already listed.
    model().setTargetFormat(ImageFormat::Jpeg);
    EXPECT_EQ(table.index(0, 1).data().toString(), QStringLiteral("PNG → WEBP"));
    // "scan.tiff" gets no detected format from the service, so its badge shows only the arrow and
    // target.
    EXPECT_EQ(table.index(1, 1).data().toString(), QStringLiteral("→ WEBP")) << "no source format detected";
    // The size column's detail role holds the output size, which stays empty until a job
    // completes.
    EXPECT_TRUE(table.index(0, 2).data(kv::FileTableModel::DetailRole).toString().isEmpty()) << "no output yet";

    finishJobs();
    const FileItem& item = *table.entry(0);
    ASSERT_EQ(item.status.kind(), Kind::Completed);
    // The displayed value is the input size; the detail line below it is the output size.
    EXPECT_EQ(table.index(0, 2).data().toString(), kv::formatByteCount(item.size));
    EXPECT_EQ(table.index(0, 2).data(kv::FileTableModel::DetailRole).toString(),
              kv::formatByteCount(*item.outputSize));
    // The name's tooltip is the whole name, then the drag-out hint; the other cells have none.
    EXPECT_EQ(table.index(0, 0).data(Qt::ToolTipRole).toString(), item.name + "\n" + kv::L("converter_drag_to_export"));
    EXPECT_TRUE(table.index(0, 1).data(Qt::ToolTipRole).toString().isEmpty());
}

TEST_F(ImageConverterViewTest, ConvertAllNeedsFilesIgnoresAPressDuringAPassAndUsesTheCurrentTarget) {
    auto screen = makeScreen();
    // Actions are found by object name; the same names identify the header buttons.
    QAction* convertAll = screen->action(QStringLiteral("convertAllButton"));
    QAction* clear = screen->action(QStringLiteral("clearAllAction"));
    ASSERT_NE(convertAll, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(convertAll->text(), kv::L("converter_convert_all"));
    EXPECT_FALSE(convertAll->isEnabled()) << "nothing to convert";
    EXPECT_FALSE(clear->isEnabled());

    // Pending and processing entries do not hold the button back.
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png")), QUrl::fromLocalFile(file("b.png"))});
    EXPECT_TRUE(convertAll->isEnabled());
    EXPECT_TRUE(clear->isEnabled());
    finishJobs();
    EXPECT_TRUE(convertAll->isEnabled()) << "completed entries can be converted again";

    // Closing the gate holds the pass, so its state can be checked while it runs.
    service->close();
    // The target changes after the rows were added, so the pass must read the current target, not
    // each row's recorded one.
    model().setTargetFormat(ImageFormat::Bmp);
    convertAll->trigger();
    EXPECT_TRUE(model().isConvertingAll());
    // The button stays where the keyboard is; a second press while the pass runs starts nothing, since a
    // second pass would write the same outputs at the same time.
    EXPECT_TRUE(convertAll->isEnabled());
    // If this second press started a pass, the service would record six targets instead of the
    // four checked below.
    convertAll->trigger();
    finishJobs();
    EXPECT_TRUE(convertAll->isEnabled());
    EXPECT_DOUBLE_EQ(model().batchProgress(), 1.0);

    const QList<ImageFormat> targets = service->targets();
    // Two jobs come from adding the files and two from the single pass.
    ASSERT_EQ(targets.size(), 4) << "two jobs on adding, two in the pass";
    EXPECT_EQ(targets.mid(2), (QList<ImageFormat>{ImageFormat::Bmp, ImageFormat::Bmp}));
    for (const FileItem& item : model().files()) {
        ASSERT_EQ(item.status.kind(), Kind::Completed);
        EXPECT_TRUE(item.outputPath->endsWith(QLatin1String(".bmp"))) << item.outputPath->toStdString();
    }
}

TEST_F(ImageConverterViewTest, AFailedEntryShowsInItsRowAndThePassGoesOn) {
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png")), QUrl::fromLocalFile(file("b.png"))});
    finishJobs();
    // The gate is already open from finishJobs, so each job in the next pass throws at once.
    service->fail = true;
    // Called directly rather than through the QAction, which still starts a full pass.
    screen->convertAllAction();
    finishJobs();
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(screen->tableModel().entry(row)->status.kind(), Kind::Failed) << row;
    // Failed entries still count as done, so progress reaches 1.0.
    EXPECT_DOUBLE_EQ(model().batchProgress(), 1.0);
}

TEST_F(ImageConverterViewTest, ClearAllEmptiesTheStoredListAndResetsTheProgress) {
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png"))});
    finishJobs();
    screen->convertAllAction();
    finishJobs();
    ASSERT_DOUBLE_EQ(model().batchProgress(), 1.0);

    // The fake dialog accepts the confirmation; its counter shows the screen asked exactly once.
    world->dialogs.confirmAnswer = true;
    screen->action(QStringLiteral("clearAllAction"))->trigger();
    EXPECT_EQ(world->dialogs.confirmations, 1);
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    EXPECT_DOUBLE_EQ(model().batchProgress(), 0.0);
    EXPECT_FALSE(screen->action(QStringLiteral("convertAllButton"))->isEnabled());
    // Reads the stored list back from the same preferences. Found::List with no items means an
    // empty list was written, not that the key is missing.
    const kv::StoredFileList::Reading stored =
        kv::StoredFileList(world->preferences, ImageConverterViewModel::filesListKey).read();
    EXPECT_EQ(stored.found, kv::StoredFileList::Found::List);
    EXPECT_TRUE(stored.items.isEmpty());
}

TEST_F(ImageConverterViewTest, IntakeTakesTheConverterFormatsButNotHeif) {
    const QStringList types = ImageConverterView::supportedContentTypes();
    for (const QString& type : {kv::types::png, kv::types::jpeg, kv::types::heic, kv::types::tiff, kv::types::webp,
                                kv::types::bmp, kv::types::svg, kv::types::ico})
        EXPECT_TRUE(types.contains(type)) << type.toStdString();
    // HEIC is taken (checked above) while HEIF is not.
    EXPECT_FALSE(types.contains(QStringLiteral("public.heif")));

    auto screen = makeScreen();
    // The fake file dialog returns this path, and the name filters the screen passed are recorded
    // for the check below.
    world->dialogs.filesToChoose = {file("a.webp")};
    screen->chooseFiles();
    EXPECT_FALSE(world->dialogs.lastNameFilters.join(' ').contains(QLatin1String("heif")));
    ASSERT_EQ(screen->tableModel().rowCount(), 1);
    // No target was set in this test, so the row shows the model's default target, PNG.
    EXPECT_EQ(screen->tableModel().index(0, 1).data().toString(), QStringLiteral("WEBP → PNG"));
}

// Space on Convert All starts a pass; the keyboard stays on the button, so a second Space during the pass is
// a press of the same button, which starts nothing: it neither reaches the list (where it would open a
// preview) nor hides the panel or clears the list.
TEST_F(ImageConverterViewTest, SpaceOnConvertAllThenSpaceAgainKeepsThePanel) {
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png"))});
    finishJobs();
    // Holds the pass so the second Space arrives while it is still running.
    service->close();
    screen->show();
    // Key events reach the button only once the window is active.
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), kv::test::patienceMs));
    QToolButton* convertAll = screen->header()->buttonFor(screen->action(QStringLiteral("convertAllButton")));
    ASSERT_NE(convertAll, nullptr);
    convertAll->setFocus(Qt::TabFocusReason);
    QTest::keyClick(convertAll, Qt::Key_Space);
    ASSERT_TRUE(model().isConvertingAll());
    EXPECT_TRUE(convertAll->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), convertAll);
    // Sent to whatever has focus, which the line above showed is the button itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(screen->isPanelShown());
    EXPECT_EQ(model().files().size(), 1);
    EXPECT_EQ(screen->previewWindows().window(), nullptr);
    finishJobs();
    // One job from adding the file, one from the single pass; a second pass would make three.
    EXPECT_EQ(service->targets().size(), 2) << "one job on adding, one pass";
    EXPECT_TRUE(screen->isPanelShown());
    EXPECT_EQ(QApplication::focusWidget(), convertAll);
}

TEST_F(ImageConverterViewTest, RowActionsWaitForTheOutputThenPreviewAndReveal) {
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png"))});
    // Each row's action buttons sit in a widget the table keeps per row; the cast fails if row 0
    // has none.
    auto* actions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(0));
    ASSERT_NE(actions, nullptr);
    EXPECT_FALSE(actions->button(QStringLiteral("previewButton"))->isEnabled());
    EXPECT_FALSE(actions->button(QStringLiteral("revealButton"))->isEnabled());
    finishJobs();
    // Looked up again after the jobs finish, so the check is on the widget the table holds for row
    // 0 now.
    actions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(0));
    ASSERT_TRUE(actions->button(QStringLiteral("previewButton"))->isEnabled());

    actions->button(QStringLiteral("revealButton"))->click();
    // The fake revealer records each path it is asked to show; revealing targets the output, not
    // the input.
    EXPECT_EQ(world->revealer.revealed, QStringList{*model().files()[0].outputPath});
    actions->button(QStringLiteral("previewButton"))->click();
    ASSERT_NE(screen->previewWindows().window(), nullptr);
    EXPECT_NE(screen->previewWindows().window()->findChild<kv::ConverterPreviewSheet*>(), nullptr);
}

// The list is one Tab stop: Tab leaves it for the panel instead of walking every row's buttons. The row's
// actions are in its menu (the menu key on the current row), where Return runs them; a click on a row button
// leaves the keyboard on the list.
TEST_F(ImageConverterViewTest, TheKeyboardReachesEachRowsActionsThroughItsMenu) {
    auto screen = makeScreen();
    // The same file is added twice to give two rows.
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png")), QUrl::fromLocalFile(file("a.png"))});
    finishJobs();
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), kv::test::patienceMs));
    auto* actions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(1));
    ASSERT_NE(actions, nullptr);
    QToolButton* reveal = actions->button(QStringLiteral("revealButton"));
    // Row buttons take no Tab focus, which keeps the list a single Tab stop.
    EXPECT_FALSE(reveal->focusPolicy() & Qt::TabFocus);

    screen->table()->setFocus(Qt::TabFocusReason);
    // Down moves from row 0, current when the table takes focus, to row 1.
    QTest::keyClick(screen->table(), Qt::Key_Down);
    // The menu key, as the system delivers it.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
    QApplication::sendEvent(screen->table(), &menuKey);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList offered;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            offered << action->objectName();
    // Separators are skipped; the names and their order are both checked.
    EXPECT_EQ(offered, (QStringList{"previewButton", "revealButton", "copyAction"}));
    menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("revealButton")));
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(world->revealer.revealed, QStringList{*model().files()[1].outputPath});
    // The menu closes after Return runs its action.
    EXPECT_TRUE(eventually([] { return !QApplication::activePopupWidget(); }));
    // Shift+F10 opens the same menu.
    QTest::keyClick(screen->table(), Qt::Key_F10, Qt::ShiftModifier);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->close();

    screen->table()->setFocus(Qt::TabFocusReason);
    // Tab leaves the table for the panel's format picker instead of visiting the row buttons.
    QTest::keyClick(screen->table(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("targetFormatPicker"));

    screen->table()->setFocus();
    // A mouse click on a row button does not move the keyboard off the list.
    QTest::mouseClick(reveal, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), screen->table());
}

TEST_F(ImageConverterViewTest, AFailedReconversionOffersNeitherItsOldOutputNorAnAfterLabel) {
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png"))});
    finishJobs();
    ASSERT_EQ(model().files()[0].status, ProcessingStatus::completed());
    // Kept so the end of the test can check the failed rerun leaves this file in place.
    const QString oldOutput = *model().files()[0].outputPath;

    // The gate is closed so the rerun is held, and fail is set so it throws once released; the new
    // target is Ico.
    service->close();
    service->fail = true;
    model().setTargetFormat(ImageFormat::Ico);
    QTest::mouseClick(headerButton(*screen, QStringLiteral("convertAllButton")), Qt::LeftButton);
    auto* actions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(0));
    ASSERT_NE(actions, nullptr);
    // While it runs again the earlier output is not offered.
    EXPECT_FALSE(actions->button(QStringLiteral("previewButton"))->isEnabled());
    EXPECT_FALSE(actions->button(QStringLiteral("revealButton"))->isEnabled());
    finishJobs();
    ASSERT_EQ(model().files()[0].status.kind(), Kind::Failed);
    actions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(0));
    EXPECT_FALSE(actions->button(QStringLiteral("previewButton"))->isEnabled());
    EXPECT_FALSE(actions->button(QStringLiteral("revealButton"))->isEnabled());
    // A failed row's name tooltip drops the drag hint that a completed row shows.
    EXPECT_EQ(screen->tableModel().data(screen->tableModel().index(0, 0), Qt::ToolTipRole).toString(), "a.png")
        << "no drag hint on a failed row, only the name";

    // Return on the row opens nothing, and a sheet built for the failed entry shows no output as its result.
    screen->table()->setFocus();
    QTest::keyClick(screen->table(), Qt::Key_Return);
    EXPECT_EQ(screen->previewWindows().window(), nullptr);
    // A sheet is built directly from the failed entry, outside any window, to read its compare
    // labels.
    kv::ConverterPreviewSheet sheet(model().files()[0], &model());
    // The after-size and after-format labels are absent rather than taken from the earlier output.
    EXPECT_FALSE(sheet.compareView()->labels().afterSize);
    EXPECT_FALSE(sheet.compareView()->labels().afterFormat);
    EXPECT_TRUE(QFileInfo::exists(oldOutput)) << "the earlier output is left where it was";
}

TEST_F(ImageConverterViewTest, RowsAreReachedAndPreviewedWithTheKeyboard) {
    auto screen = makeScreen();
    // Sized and shown so keyboard focus and key events reach the table.
    screen->resize(900, 600);
    screen->show();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png")), QUrl::fromLocalFile(file("b.png"))});
    finishJobs();
    kv::FileTableView* table = screen->table();
    EXPECT_EQ(table->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return table->hasFocus(); }));
    // Taking focus makes the first row current.
    EXPECT_EQ(table->currentIndex().row(), 0);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 1);
    // Space previews the current row, now b.png.
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_NE(screen->previewWindows().window(), nullptr);
    auto* sheet = screen->previewWindows().window()->findChild<kv::ConverterPreviewSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->file().name, QStringLiteral("b.png"));

    // Escape closes the preview; Return opens it again and Ctrl+W closes it.
    QPointer<QWidget> window = screen->previewWindows().window();
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(eventually([&] { return window.isNull(); }));
    QTest::keyClick(table, Qt::Key_Return);
    window = screen->previewWindows().window();
    ASSERT_FALSE(window.isNull());
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return window.isNull(); }));

    // The menu key opens the copy menu of the current row.
    QTest::keyClick(table, Qt::Key_Up);
    bool menuShown = false;
    bool offersCopy = false;
    // Queued with zero delay, so it runs only when the event loop next turns after the menu is
    // asked to show. It records whether a popup appeared and offered Copy, then closes it.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuShown = true;
            offersCopy = menu->findChild<QAction*>(QStringLiteral("copyAction")) != nullptr;
            menu->close();
        }
    });
    // Sent with empty positions; the menu is placed for the current row, not at a cursor point.
    QContextMenuEvent press(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(table, &press);
    ASSERT_TRUE(eventually([&] { return menuShown; }));
    EXPECT_TRUE(offersCopy);
}

TEST_F(ImageConverterViewTest, TheFormatColumnIsWideEnoughForItsWidestBadge) {
    // Restored rows: the format and size columns are as wide as the widest badge and size the list shows.
    const struct {
        const char* name;
        const char* source;
        const char* target;
        std::int64_t size;
    } rows[] = {{"a.png", "PNG", "PNG", 5000}, {"b.heic", "HEIC", "WebP", 999}};
    QList<FileItem> stored;
    for (const auto& row : rows) {
        // Each row is stored already finished as failed, with its formats filled in.
        FileItem item = FileItem::forFile(file(QString::fromLatin1(row.name)), row.size);
        item.originalFormat = QString::fromLatin1(row.source);
        item.targetFormat = QString::fromLatin1(row.target);
        item.status = kv::ProcessingStatus::failed(QStringLiteral("no"));
        stored.append(item);
    }
    // Written before the screen exists, so the model restores these rows when first built.
    world->preferences.setBytes(ImageConverterViewModel::filesListKey, kv::encodeFileList(stored));
    auto screen = makeScreen();
    ASSERT_EQ(screen->tableModel().rowCount(), 2);
    const int column = 1;
    const int width = screen->table()->horizontalHeader()->sectionSize(column);
    const FormatBadge::Parts widest = FormatBadge::parts(QStringLiteral("HEIC"), QStringLiteral("WebP"));
    const FormatBadge::Parts narrow = FormatBadge::parts(QStringLiteral("PNG"), QStringLiteral("PNG"));
    // The column holds the widest badge plus 16 pixels, and the narrow badge plus 16 falls short
    // of it, so it is not sized by the first row.
    EXPECT_GE(width, FormatBadge::sizeHint(widest).width() + 16);
    EXPECT_LT(FormatBadge::sizeHint(narrow).width() + 16, width) << "the widest badge shown sizes the column";
    EXPECT_GE(screen->table()->horizontalHeader()->sectionSize(2),
              kv::TwoLineCellDelegate::widthFor({kv::formatByteCount(999)}));

    // However narrow the window, names stay readable: the converter's other columns cannot give way, so its names
    // are shortened in a narrow window, down to 96 pixels; the screen asks for no less room than that.
    screen->resize(500, 500);
    screen->show();
    QCoreApplication::processEvents();
    QHeaderView* header = screen->table()->horizontalHeader();
    EXPECT_GE(header->sectionSize(0), 96);
    EXPECT_EQ(header->sectionSize(column), width);
    // Sums every section's width, to compare with the viewport.
    const auto columnsWidth = [header] {
        int total = 0;
        for (int i = 0; i < header->count(); ++i)
            total += header->sectionSize(i);
        return total;
    };
    // What a 1000-pixel window and the smallest one leave the tool beside the sidebar: every column fits.
    for (const int width : {760, 718}) {
        screen->resize(width, 500);
        QCoreApplication::processEvents();
        EXPECT_EQ(columnsWidth(), screen->table()->viewport()->width()) << width;
        EXPECT_GE(header->sectionSize(0), 96) << width;
    }
    // A wide window also leaves no gap, since the name column takes the extra room.
    screen->resize(1400, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(columnsWidth(), screen->table()->viewport()->width()) << "a wide window gives the name the rest";
}

TEST_F(ImageConverterViewTest, EachToolNamesItsOwnOutputInTheDragHint) {
    auto screen = makeScreen();
    screen->addDroppedFiles({QUrl::fromLocalFile(file("a.png"))});
    finishJobs();
    const QString hint = screen->tableModel().data(screen->tableModel().index(0, 0), Qt::ToolTipRole).toString();
    // The hint ends with the converter's own text and not the generic drag-to-export text.
    EXPECT_TRUE(hint.endsWith(kv::L("converter_drag_to_export"))) << hint.toStdString();
    EXPECT_FALSE(hint.contains(kv::L("action_drag_to_export")));
}
