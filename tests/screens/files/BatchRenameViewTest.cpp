// SPDX-License-Identifier: MIT
#include "platform/Preferences.h"
#include "rename/BatchRenameService.h"
#include "rename/BatchRenameViewModel.h"
#include "screens/files/rename/AutocompleteTextField.h"
#include "screens/files/rename/BatchRenameView.h"
#include "screens/files/rename/MetadataDialogView.h"
#include "screens/files/rename/RenameCells.h"
#include "screens/files/rename/RenamePreviewSheet.h"
#include "screens/files/rename/RenameSettingsPanelView.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/ScreenDialogs.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "platform/Localization.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileTableView.h"
#include "widgets/Appearance.h"
#include "widgets/FileRevealer.h"
#include "widgets/ScreenHeader.h"
#include "widgets/NumericStepperField.h"
#include "workflows/ModelRegistry.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kv::BatchRenameView;
using kv::BatchRenameViewModel;
using kv::FileItem;
using kv::RenamePattern;

namespace {

// The content shown in a window (the window itself or a child of it).
template <typename T>
T* content(QWidget* window) {
    // Returns null for a null window, the window itself when it already is a T, and otherwise the
    // first descendant of type T that findChild finds, so callers can treat a sheet shown bare or
    // wrapped in a host window the same way.
    if (!window)
        return nullptr;
    if (auto* self = qobject_cast<T*>(window))
        return self;
    return window->findChild<T*>();
}

using kv::test::eventually;

// Answers every dialog at once, with no window shown: choosing files hands back filesToChoose,
// choosing a folder reports nothing chosen, and a confirmation is either answered on the spot with
// confirmAnswer or held until the test answers it.
class AnsweringDialogs : public kv::ScreenDialogs {
public:
    // The filters are kept so a test can check what was asked for, and the callback runs
    // synchronously with the preset list, before chooseFiles returns.
    void chooseFiles(QWidget*, const QString&, const QStringList& filters, FilesChosen chosen) override {
        lastFilters = filters;
        chosen(filesToChoose);
    }
    // A folder choice always reports that nothing was chosen (nullopt), so no test adds a folder
    // this way.
    void chooseFolder(QWidget*, const QString&, const QString&, FolderChosen chosen) override { chosen(std::nullopt); }
    // Each confirmation is counted even when its answer is held. No dialog widget is returned,
    // since nothing is shown.
    QWidget* confirm(QWidget*, const Confirmation&, Answered answered) override {
        ++confirmations;
        if (holdAnswer)
            held = std::move(answered);
        else
            answered(confirmAnswer);
        return nullptr;
    }
    QStringList filesToChoose;
    QStringList lastFilters;
    bool confirmAnswer = true;
    // The question stays open (as it does while the person reads it) until the test answers `held`.
    bool holdAnswer = false;
    // Empty until a confirmation arrives while holdAnswer is set; calling it later answers that
    // question, as ClearAllTakesOnlyTheEntriesItAskedAbout does.
    Answered held;
    int confirmations = 0;
};

// Records each path it is asked to reveal, in order, and always reports success, so tests compare
// `revealed` with the paths they expect.
class RecordingRevealer : public kv::FileRevealer {
public:
    bool reveal(const QString& path) override {
        revealed.append(path);
        return true;
    }
    QStringList revealed;
};

// Each test gets a fresh temporary folder, in-memory preferences, a model registry and a view of
// its own. Members are built in declaration order and destroyed in reverse, so `screen` goes
// first, before the context and the objects the context refers to.
class BatchRenameViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every helper writes into `dir`; without a valid temporary folder no file could be made,
        // so the test stops here.
        ASSERT_TRUE(dir.isValid());
        kv::MemoryPreferences& store = preferences;
        // The lambda captures the fixture's preferences by reference, which holds only while the
        // fixture lives; `models` is a member of the same fixture, so it never outlives them. The
        // factory is registered before the view is built with the context that holds the registry.
        models.registerFactory<BatchRenameViewModel>([&store] {
            // Each call builds a new model over the same preferences, with a service held through
            // a shared pointer to const.
            return std::make_unique<BatchRenameViewModel>(store, std::make_shared<const kv::BatchRenameService>());
        });
        screen = std::make_unique<BatchRenameView>(context, &dialogs);
        // A fixed starting size keeps layout measurements comparable between runs; the in-window
        // fixture resizes again.
        screen->resize(1100, 700);
    }

    // Writes `bytes` ("content" unless given) under `name` in the temporary folder and returns the
    // full path. The same name twice overwrites the file and returns the same path.
    QString file(const QString& name, const QByteArray& bytes = "content") {
        kv::test::writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    // Writes a real 8 by 6 PNG, so the file has pixel dimensions that a text file lacks. EXPECT is
    // used rather than ASSERT because gtest's ASSERT macros only compile in functions returning
    // void.
    QString image(const QString& name) {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(dir.filePath(name), "PNG"));
        return dir.filePath(name);
    }
    // Feeds the paths in as a drop of file URLs, then waits until metadata loading ends, so rows
    // and new names are settled before the test reads them. An ASSERT failure here only leaves
    // this helper; the test goes on.
    void add(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        screen->addDroppedFiles(urls);
        ASSERT_TRUE(eventually([&] { return !model().isLoadingMetadata(); }));
    }
    BatchRenameViewModel& model() { return screen->model(); }
    kv::RenameSettingsPanelView& panel() { return *screen->settingsPanel(); }
    // Reads the display text of the new-name column, which is where a dash appears when no name
    // can be made.
    QString newNameShown(int row) {
        return screen->tableModel().index(row, BatchRenameView::NewNameColumn).data().toString();
    }
    QStringList newNamesShown() {
        QStringList names;
        for (int row = 0; row < screen->tableModel().rowCount(); ++row)
            names.append(newNameShown(row));
        return names;
    }
    // setCurrentIndex alone does not emit `activated`, which Qt sends only for a user's choice, so
    // the helper emits it by hand to reach the same handlers a pick from the list would. The
    // ASSERT stops the helper when the picker has no entry carrying the pattern's raw value.
    void choosePattern(RenamePattern pattern) {
        QComboBox* picker = panel().patternPicker();
        const int index = picker->findData(kv::rawValue(pattern));
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    QTemporaryDir dir;
    kv::MemoryPreferences preferences;
    kv::ModelRegistry models;
    RecordingRevealer revealer;
    AnsweringDialogs dialogs;
    kv::ScreenContext context{models, preferences, revealer};
    std::unique_ptr<BatchRenameView> screen;
};

// The default sequence numbers from 1 with three digits and keeps each extension: "report.pdf"
// becomes "001.pdf", and "README", which has no extension, becomes plain "003".
TEST_F(BatchRenameViewTest, TakesEveryKindOfFileAndShowsOldAndNewNames) {
    add({file("report.pdf"), file("notes.txt"), file("README")});
    ASSERT_EQ(screen->tableModel().rowCount(), 3);
    EXPECT_EQ(screen->tableModel().index(0, BatchRenameView::NameColumn).data().toString(), "report.pdf");
    EXPECT_EQ(newNamesShown(), (QStringList{"001.pdf", "002.txt", "003"}));
}

// With nothing listed, neither action can be used; one added file enables Rename All.
TEST_F(BatchRenameViewTest, EmptyListDisablesRenameAllAndClearAll) {
    EXPECT_FALSE(screen->action("renameAllButton")->isEnabled());
    EXPECT_FALSE(screen->action("clearAllAction")->isEnabled());
    add({file("a.txt")});
    EXPECT_TRUE(screen->action("renameAllButton")->isEnabled());
}

// Each row lists which of the panel's controls exist for that pattern. An accessor returns null
// when its section is not built, so `!= nullptr` tells whether the control is offered.
TEST_F(BatchRenameViewTest, PatternPickerOffersEveryPatternAndShowsItsSection) {
    struct Case {
        RenamePattern pattern;
        bool prefix, customText, dateFormat, startNumber, padding, templateField;
    };
    const Case cases[] = {
        {RenamePattern::Sequence, true, false, false, true, true, false},
        {RenamePattern::Date, false, true, true, true, false, false},
        {RenamePattern::OriginalName, true, false, false, false, false, false},
        {RenamePattern::Template, false, false, true, true, true, true},
    };
    // Exactly four patterns are offered, one for each case in the table.
    ASSERT_EQ(panel().patternPicker()->count(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(kv::rawValue(c.pattern).toStdString());
        choosePattern(c.pattern);
        EXPECT_EQ(model().pattern(), c.pattern);
        EXPECT_EQ(panel().prefixField() != nullptr, c.prefix);
        EXPECT_EQ(panel().customTextField() != nullptr, c.customText);
        EXPECT_EQ(panel().dateFormatPicker() != nullptr, c.dateFormat);
        EXPECT_EQ(panel().startNumberField() != nullptr, c.startNumber);
        EXPECT_EQ(panel().paddingField() != nullptr, c.padding);
        EXPECT_EQ(panel().templateField() != nullptr, c.templateField);
    }
}

// keyClicks sends one key at a time, so the model and the new-name column follow each keystroke,
// not only the end of editing.
TEST_F(BatchRenameViewTest, FieldsReachTheModelAndTheNewNameColumnFollowsLive) {
    add({file("a.txt"), file("b.txt")});
    choosePattern(RenamePattern::Sequence);
    QTest::keyClicks(panel().prefixField(), "trip");
    EXPECT_EQ(model().prefix(), "trip");
    EXPECT_EQ(newNamesShown(), (QStringList{"trip_001.txt", "trip_002.txt"}));

    // A suffix goes after the number and before the extension, joined with an underscore:
    // "trip_001" becomes "trip_001_x.txt".
    QTest::keyClicks(panel().suffixField(), "x");
    EXPECT_EQ(newNameShown(0), "trip_001_x.txt");

    kv::NumericStepperField* start = panel().startNumberField();
    // setText alone does not commit the value; Return does, giving 41. One step up makes 42, and
    // one step down on padding takes the default of 3 to 2, so the names become "trip_42_x.txt"
    // and "trip_43_x.txt".
    start->textField()->setText("41");
    QTest::keyClick(start->textField(), Qt::Key_Return);
    EXPECT_EQ(model().startNumber(), 41);
    start->stepBy(1);
    EXPECT_EQ(model().startNumber(), 42);
    panel().paddingField()->stepBy(-1);
    EXPECT_EQ(model().padding(), 2);
    EXPECT_EQ(newNamesShown(), (QStringList{"trip_42_x.txt", "trip_43_x.txt"}));

    // A value set elsewhere shows in the fields.
    model().setPrefix("home");
    // Changes made in the model also flow back into the field, and the column follows them.
    EXPECT_EQ(panel().prefixField()->text(), "home");
    EXPECT_EQ(newNameShown(0), "home_42_x.txt");
}

// The index row exists for the date pattern but shows only while custom text is non-empty.
TEST_F(BatchRenameViewTest, DateSectionShowsTheIndexRowOnlyWithCustomText) {
    add({file("a.txt")});
    choosePattern(RenamePattern::Date);
    // isVisible is false for any widget in a window that was never shown, so the screen is shown
    // and exposed before visibility is checked.
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get(), kv::test::patienceMs));
    EXPECT_FALSE(panel().includeIndexRow()->isVisible());
    QTest::keyClicks(panel().customTextField(), "t");
    EXPECT_EQ(model().customText(), "t");
    EXPECT_TRUE(panel().includeIndexRow()->isVisible());
    // The row's value follows the model's start number, so setting 7 in the model shows "7"
    // without any typing.
    model().setStartNumber(7);
    EXPECT_EQ(panel().includeIndexValue()->text(), "7");
    // Backspace removes the single typed "t", the custom text is empty again, and the row hides.
    QTest::keyClick(panel().customTextField(), Qt::Key_Backspace);
    EXPECT_FALSE(panel().includeIndexRow()->isVisible());

    QComboBox* formats = panel().dateFormatPicker();
    // The fourth entry reads "MM-DD-YYYY"; choosing the second maps to the no-separator
    // year-month-day format.
    EXPECT_EQ(formats->itemText(3), "MM-DD-YYYY");
    formats->setCurrentIndex(1);
    Q_EMIT formats->activated(1);
    EXPECT_EQ(model().dateFormat(), kv::DateFormat::YyyyMmDdNoSeparator);
}

// With no files the panel shows its empty-list text and no duplicate warning. The same path added
// twice gives two entries with the same original name.
TEST_F(BatchRenameViewTest, CollidingNewNamesAreMarkedInTableAndPanel) {
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get(), kv::test::patienceMs));
    EXPECT_TRUE(panel().noFilesText()->isVisible());
    EXPECT_FALSE(panel().duplicateWarning()->isVisible());

    // With the original-name pattern, both entries for "same.txt" keep that name and collide,
    // while "other.txt" in the first row does not.
    const QString same = file("same.txt");
    add({file("other.txt"), same, same});
    choosePattern(RenamePattern::OriginalName);
    // Only later names collide: the example stays neutral, the warning shows.
    EXPECT_EQ(panel().example()->text(), "other.txt");
    // The example shows the first row's new name and carries a dynamic "duplicate" property used
    // to mark it; it stays unmarked here because the first row is unique.
    EXPECT_FALSE(panel().example()->property("duplicate").toBool());
    EXPECT_TRUE(panel().duplicateWarning()->isVisible());
    const auto& table = screen->tableModel();
    // Only the colliding rows are marked, and a colliding row's new-name cell carries a tooltip
    // explaining why.
    EXPECT_FALSE(screen->isDuplicate(*table.entry(0)));
    EXPECT_TRUE(screen->isDuplicate(*table.entry(1)));
    EXPECT_TRUE(screen->isDuplicate(*table.entry(2)));
    EXPECT_FALSE(table.index(1, BatchRenameView::NewNameColumn).data(Qt::ToolTipRole).toString().isEmpty());

    // A prefix does not separate the twins; the sequence pattern does.
    choosePattern(RenamePattern::Sequence);
    // The sequence gives 001, 002 and 003, so no names collide, the warning hides and the rows
    // lose their mark.
    EXPECT_TRUE(model().duplicateNames().isEmpty());
    EXPECT_FALSE(panel().duplicateWarning()->isVisible());
    EXPECT_FALSE(screen->isDuplicate(*table.entry(1)));
}

TEST_F(BatchRenameViewTest, FirstNameCollidingTurnsTheExampleRed) {
    // Here the first row itself collides, so the example shown from it carries the "duplicate"
    // property.
    const QString same = file("same.txt");
    add({same, same});
    choosePattern(RenamePattern::OriginalName);
    EXPECT_TRUE(panel().example()->property("duplicate").toBool());
}

// A long name without spaces wraps anywhere in the example instead of pushing the panel past its column.
TEST_F(BatchRenameViewTest, ALongExampleNameKeepsThePanelItsWidth) {
    // The panel's width is read after the screen is laid out, before any name exists, and compared
    // after a 124-character name ("x" times 120 plus ".txt") is listed.
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get(), kv::test::patienceMs));
    const int width = panel().width();
    const QString name = QString(120, QLatin1Char('x')) + QStringLiteral(".txt");
    add({file(name)});
    choosePattern(RenamePattern::OriginalName);
    // Pending layout events are handled before measuring. A height above two lines of the
    // example's font shows that the name wrapped rather than widening the label.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel().example()->text(), name);
    EXPECT_EQ(panel().width(), width);
    EXPECT_LE(panel().example()->width(), width);
    EXPECT_GT(panel().example()->height(), 2 * QFontMetrics(panel().example()->font()).height()) << "wrapped";
}

// Renames happen in the files' own folder. The check waits until every row reports Completed,
// since the run finishes after trigger returns.
TEST_F(BatchRenameViewTest, RenameAllRenamesTheFilesWhereTheyAre) {
    const QString a = file("a.txt", "first");
    const QString b = file("b.txt", "second");
    add({a, b});
    choosePattern(RenamePattern::Sequence);
    QTest::keyClicks(panel().prefixField(), "photo");
    screen->action("renameAllButton")->trigger();
    ASSERT_TRUE(eventually([&] {
        const auto& files = model().files();
        return std::all_of(files.begin(), files.end(), [](const FileItem& f) {
            return f.status.kind() == kv::ProcessingStatus::Kind::Completed;
        });
    }));
    // Contents move with the names: "first" is now in photo_001.txt and the old paths are gone,
    // and the table's name column shows the new names.
    EXPECT_EQ(kv::test::readFile(dir.filePath("photo_001.txt")), "first");
    EXPECT_EQ(kv::test::readFile(dir.filePath("photo_002.txt")), "second");
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(screen->tableModel().index(0, BatchRenameView::NameColumn).data().toString(), "photo_001.txt");

    // Reveal shows the file under its current name.
    screen->revealInFinder(*screen->tableModel().entry(0));
    // Reveal uses the entry's current path, not the path it was added under.
    EXPECT_EQ(revealer.revealed, QStringList{dir.filePath("photo_001.txt")});
}

// "001.txt" already exists before the run, and the default sequence would give the listed file
// that same name.
TEST_F(BatchRenameViewTest, RenameAllNeverOverwritesAnotherFile) {
    const QString a = file("a.txt", "mine");
    file("001.txt", "already here");
    add({a});
    screen->renameAll();
    ASSERT_TRUE(eventually([&] {
        return model().files().first().status.kind() == kv::ProcessingStatus::Kind::Completed;
    }));
    // The taken name stays with its file; ours moves to a free variant of it.
    EXPECT_EQ(kv::test::readFile(dir.filePath("001.txt")), "already here");
    // The listed file ends under some other free name, not checked exactly here, still holding its
    // own content, and the old file "001.txt" keeps its own.
    const FileItem renamed = model().files().first();
    EXPECT_NE(renamed.name, "001.txt");
    EXPECT_EQ(kv::test::readFile(renamed.path), "mine");
    EXPECT_FALSE(QFile::exists(a));
}

// confirmAnswer defaults to true and the answer comes synchronously, so the list is empty once
// trigger returns. Clearing removes entries only; the file stays on disk.
TEST_F(BatchRenameViewTest, ClearAllEmptiesTheListAndKeepsTheFiles) {
    const QString a = file("a.txt");
    add({a});
    screen->action("clearAllAction")->trigger();
    EXPECT_EQ(dialogs.confirmations, 1);
    EXPECT_TRUE(model().files().isEmpty());
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    EXPECT_TRUE(QFile::exists(a));
    // This fixture never shows the screen, so visibility is checked relative to the panel with
    // isVisibleTo, not with isVisible.
    EXPECT_TRUE(panel().noFilesText()->isVisibleTo(&panel()));
}

// A file listed (from another window) while the question is open is not what the person agreed to clear.
TEST_F(BatchRenameViewTest, ClearAllTakesOnlyTheEntriesItAskedAbout) {
    const QString a = file("a.txt");
    const QString b = file("b.txt");
    add({a});
    dialogs.holdAnswer = true;
    screen->action("clearAllAction")->trigger();
    ASSERT_TRUE(dialogs.held);
    add({b});
    // Answering yes now removes only "a.txt", the entry listed when the question was asked;
    // "b.txt" stays listed, and neither file is deleted.
    dialogs.held(true);
    ASSERT_EQ(model().files().size(), 1);
    EXPECT_EQ(model().files().constFirst().path, b);
    EXPECT_EQ(screen->tableModel().rowCount(), 1);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
}

// With no files all 12 placeholders are offered; with only a PDF and a text file, 7 remain once
// the five image ones drop out, which matches the help window's 5, 3 and 4 groups. Adding one PNG
// brings all 12 back.
TEST_F(BatchRenameViewTest, TemplateSuggestionsOfferImagePlaceholdersOnlyWithImagesOrNoFiles) {
    choosePattern(RenamePattern::Template);
    EXPECT_EQ(panel().templateField()->suggestions().size(), 12);
    add({file("a.pdf"), file("b.txt")});
    EXPECT_EQ(panel().templateField()->suggestions().size(), 7);
    for (const auto& entry : panel().templateField()->suggestions())
        EXPECT_NE(entry.placeholder, "{width}");
    add({image("c.png")});
    EXPECT_EQ(panel().templateField()->suggestions().size(), 12);
}

// The template starts as "{original_name}". After clearing and typing "doc_{index}", the first
// file's new name becomes "doc_001.txt", with the index padded to three digits and the extension
// kept.
TEST_F(BatchRenameViewTest, TemplateFieldEditsTheModelsTemplate) {
    add({file("a.txt")});
    choosePattern(RenamePattern::Template);
    kv::AutocompleteTextField* field = panel().templateField();
    EXPECT_EQ(field->text(), "{original_name}");
    field->editor()->clear();
    QTest::keyClicks(field->editor(), "doc_{index}");
    EXPECT_EQ(model().templateString(), "doc_{index}");
    EXPECT_EQ(newNameShown(0), "doc_001.txt");
}

// Two entries for the same path collide under the original name, so the preview of the first row
// shows the same current and new name and includes a duplicate warning.
TEST_F(BatchRenameViewTest, PreviewAndHelpShareOneWindow) {
    const QString same = file("same.txt");
    add({same, same, file("c.txt")});
    choosePattern(RenamePattern::OriginalName);
    screen->showPreview(*screen->tableModel().entry(0));
    auto* sheet = content<kv::RenamePreviewSheet>(screen->previewWindows().window());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->currentName()->text(), "same.txt");
    EXPECT_EQ(sheet->newName()->text(), "same.txt");
    EXPECT_NE(sheet->duplicateWarning(), nullptr);
    // QPointer becomes null if the window is deleted, so the check below holds whether the preview
    // is closed and deleted or only hidden when the help window takes its place.
    QPointer<QWidget> first = screen->previewWindows().window();

    screen->showPlaceholders();
    EXPECT_TRUE(eventually([&] { return first.isNull() || !first->isVisible(); }));
    auto* help = content<kv::MetadataDialogView>(screen->previewWindows().window());
    ASSERT_NE(help, nullptr);
    // Only text files listed: no image group.
    EXPECT_TRUE(help->imageTokens().isEmpty());
    // With only text files listed, the help window omits the image group and lists the three
    // file-information placeholders and four others, in this order.
    EXPECT_EQ(help->fileInfoTokens(), (QStringList{"{creation_date}", "{modification_date}", "{file_size}"}));
    EXPECT_EQ(help->otherTokens(), (QStringList{"{index}", "{original_name}", "{date}", "{ext}"}));
    // The shared window is closed so no window stays open into the next test.
    screen->previewWindows().window()->close();
}

// An item that was never added to the model has no new name, so the sheet shows an em dash
// (U+2014) and builds no duplicate warning.
TEST_F(BatchRenameViewTest, PreviewOfAnEntryWithoutNewNameShowsADash) {
    FileItem gone;
    gone.id = QUuid::createUuid();
    gone.name = QStringLiteral("gone.txt");
    kv::RenamePreviewSheet sheet(gone, model());
    EXPECT_EQ(sheet.newName()->text(), QString(QChar(0x2014)));
    EXPECT_EQ(sheet.duplicateWarning(), nullptr);
}

// With no files the help window lists all three groups: five image placeholders, three
// file-information ones and four others.
TEST_F(BatchRenameViewTest, HelpWindowWithNoFilesListsEveryGroup) {
    kv::MetadataDialogView help(model());
    EXPECT_EQ(help.imageTokens().size(), 5);
    EXPECT_EQ(help.fileInfoTokens().size(), 3);
    EXPECT_EQ(help.otherTokens().size(), 4);
}

// ---- As a person uses the screen --------------------------------------------------------------------------------

class BatchRenameScreenInWindow : public BatchRenameViewTest {
protected:
    // Keyboard checks need a shown, active window, because QApplication::focusWidget is null while
    // the window is inactive, so the screen is shown and the test waits until it is active.
    void SetUp() override {
        BatchRenameViewTest::SetUp();
        // The tool's share of the main window at its default size (1100 by 720, less the sidebar).
        screen->resize(880, 680);
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), kv::test::patienceMs));
    }
    // Finds the header's tool button bound to the named action, so a test can click it as the
    // pointer would. Returns null when no button carries that action.
    QToolButton* toolbarButton(const QString& action) {
        for (QToolButton* button : screen->header()->findChildren<QToolButton*>())
            if (button->defaultAction() == screen->action(action))
                return button;
        return nullptr;
    }
    // Suggestion rows are looked up by object name, "suggestion:" followed by the placeholder,
    // inside the field's suggestion list.
    QWidget* suggestionRow(const QString& placeholder) {
        return panel().templateField()->suggestionList()->findChild<QWidget*>("suggestion:" + placeholder);
    }
};

// Clicking a suggestion keeps typing in the template: the caret stands after the placeholder and the next
// letters go into the template, not into another control.
TEST_F(BatchRenameScreenInWindow, ChoosingASuggestionKeepsTheKeyboardInTheTemplate) {
    // A click puts the caret in the editor, and selectAll makes the typed text replace the default
    // template. The partial "{ind" opens the list filtered to matching placeholders.
    add({file("a.txt")});
    choosePattern(RenamePattern::Template);
    kv::AutocompleteTextField* field = panel().templateField();
    QTest::mouseClick(field->editor()->viewport(), Qt::LeftButton);
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), "IMG_{ind");
    ASSERT_TRUE(field->isListShown());
    // Every match is on screen, not a sliver of a row, its description whole.
    EXPECT_TRUE(eventually([&] {
        return field->suggestionList()->viewport()->height() >= suggestionRow("{index}")->height()
               && suggestionRow("{index}")->height() >= suggestionRow("{index}")->sizeHint().height();
    }));
    // The date format is noted before the click so the test can show that clicking a suggestion
    // changes no other setting.
    const kv::DateFormat dateFormat = model().dateFormat();

    // The click replaces the partial "{ind" with "{index}", closes the list and leaves focus in
    // the editor, so "_d" typed next lands in the template and reaches the model.
    QTest::mouseClick(suggestionRow("{index}"), Qt::LeftButton);
    EXPECT_EQ(field->text(), "IMG_{index}");
    EXPECT_FALSE(field->isListShown());
    EXPECT_EQ(QApplication::focusWidget(), field->editor());
    QTest::keyClicks(QApplication::focusWidget(), "_d");
    EXPECT_EQ(field->text(), "IMG_{index}_d");
    EXPECT_EQ(model().templateString(), "IMG_{index}_d");
    EXPECT_EQ(model().dateFormat(), dateFormat);
}

// Switching the pattern from the keyboard, Tab goes on into the new pattern's controls.
TEST_F(BatchRenameScreenInWindow, TabFromThePatternPickerReachesTheNewSection) {
    // The pattern starts as Sequence, so one Down on the closed picker moves it to Date and the
    // model follows without the list being opened.
    add({file("a.txt")});
    QComboBox* picker = panel().patternPicker();
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(picker, Qt::Key_Down); // sequence, then date
    ASSERT_EQ(model().pattern(), RenamePattern::Date);
    // Tab then lands on the first control of the date section, and the next Tab on its custom text
    // field, so the new section is in the focus chain right after the picker.
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel().dateFormatPicker());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel().customTextField());
}

// A template built with the keyboard alone: the arrow keys reach a suggestion, Return takes it, Tab takes the
// first, Escape closes the list.
TEST_F(BatchRenameScreenInWindow, CompletionByKeyboardOnly) {
    // An image is listed so the image placeholders are among those offered.
    add({image("a.png")});
    choosePattern(RenamePattern::Template);
    kv::AutocompleteTextField* field = panel().templateField();
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), "{");
    ASSERT_TRUE(field->isListShown());
    // Two Downs highlight "{height}" in this list, and Return replaces the typed "{" with it.
    QTest::keyClick(field->editor(), Qt::Key_Down);
    QTest::keyClick(field->editor(), Qt::Key_Down);
    EXPECT_EQ(field->highlightedSuggestion(), "{height}");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(field->text(), "{height}");

    // With the list open for "{wi", Tab takes the first match, "{width}", and focus stays in the
    // editor instead of moving to the next control.
    QTest::keyClicks(field->editor(), "x{wi");
    QTest::keyClick(field->editor(), Qt::Key_Tab);
    EXPECT_EQ(field->text(), "{height}x{width}");
    EXPECT_EQ(QApplication::focusWidget(), field->editor());

    QTest::keyClicks(field->editor(), "_{");
    ASSERT_TRUE(field->isListShown());
    // Escape closes the list and leaves the text as typed, including the open "{".
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    EXPECT_FALSE(field->isListShown());
    EXPECT_EQ(field->text(), "{height}x{width}_{");
    // Without a chosen row, Return types a line break as always.
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(field->text(), "{height}x{width}_{\n");
}

// The template editor starts at its minimum height and grows with its text.
TEST_F(BatchRenameScreenInWindow, TemplateEditorGrowsWithItsText) {
    // No files are needed; the editor's starting height is at least 60 pixels.
    choosePattern(RenamePattern::Template);
    QPlainTextEdit* editor = panel().templateField()->editor();
    const int first = editor->height();
    EXPECT_GE(first, 60);
    editor->setFocus();
    // Each line is followed by Escape, then Return, so four line breaks are typed and the editor
    // must grow beyond its starting height.
    for (const char* line : {"{original_name}", "{index}", "{date}", "{ext}"}) {
        QTest::keyClicks(editor, line);
        QTest::keyClick(editor, Qt::Key_Escape); // closes the list, so Return types a line break
        QTest::keyClick(editor, Qt::Key_Return);
    }
    EXPECT_GT(editor->height(), first);
}

// A start number typed without Return reaches Rename All.
TEST_F(BatchRenameScreenInWindow, TypedStartNumberReachesRenameAll) {
    add({file("a.txt", "A"), file("b.txt", "B")});
    choosePattern(RenamePattern::Sequence);
    // The click and selectAll make "100" replace the current start number; no Return is pressed
    // before Rename All is clicked on the toolbar.
    QLineEdit* start = panel().startNumberField()->textField();
    QTest::mouseClick(start, Qt::LeftButton);
    start->selectAll();
    QTest::keyClicks(start, "100");
    QToolButton* renameAll = toolbarButton("renameAllButton");
    ASSERT_NE(renameAll, nullptr);
    QTest::mouseClick(renameAll, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] {
        return model().files().last().status.kind() == kv::ProcessingStatus::Kind::Completed;
    }));
    // Starting at 100, the two files become "100.txt" and "101.txt"; three digits already meet the
    // default padding.
    EXPECT_EQ(kv::test::readFile(dir.filePath("100.txt")), "A");
    EXPECT_EQ(kv::test::readFile(dir.filePath("101.txt")), "B");
}

// A start number out of range stays as typed: the new names give way to a dash, the panel says why beside the
// field, and Rename All renames nothing until it is set right.
TEST_F(BatchRenameScreenInWindow, AStartNumberOutOfRangeRenamesNothingAndSaysWhy) {
    // "12000" is past the largest accepted start, 9,999. The model keeps it as typed, both new
    // names become a dash, and the panel shows its no-names text instead of the example.
    add({file("a.txt", "A"), file("b.txt", "B")});
    choosePattern(RenamePattern::Sequence);
    kv::NumericStepperField* field = panel().startNumberField();
    QLineEdit* start = field->textField();
    QTest::mouseClick(start, Qt::LeftButton);
    start->selectAll();
    QTest::keyClicks(start, "12000");
    EXPECT_EQ(start->text(), "12000");
    EXPECT_EQ(model().startNumber(), 12000);
    EXPECT_EQ(newNamesShown(), (QStringList{kv::L("\u2014"), kv::L("\u2014")}));
    EXPECT_FALSE(field->problemLabel()->isHidden());
    EXPECT_EQ(field->problemLabel()->text(), "Enter a start number from 1 to 9,999.");
    EXPECT_FALSE(panel().noNamesText()->isHidden());
    EXPECT_TRUE(panel().example()->isHidden());

    // A press says why nothing happens: the keyboard lands in the field with its message, the panel shown
    // first when it was hidden.
    QToolButton* renameAll = toolbarButton("renameAllButton");
    ASSERT_NE(renameAll, nullptr);
    // Runs once with the panel shown and once after hiding it. The second pass hides it with
    // togglePanel, since the first pass leaves it shown.
    for (bool panelHidden : {false, true}) {
        SCOPED_TRACE(panelHidden ? "panel hidden" : "panel shown");
        if (panelHidden) {
            screen->togglePanel();
            ASSERT_FALSE(screen->isPanelShown());
        }
        // Focus is moved to the table first, so landing in the start field proves the click moved
        // it there.
        screen->table()->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(renameAll, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(screen->isPanelShown());
        EXPECT_EQ(QApplication::focusWidget(), start);
        EXPECT_TRUE(field->problemLabel()->isVisible());
        // Nothing was renamed: both files keep their content under their old names, the first row
        // is still Pending, and the typed value is left as it was.
        EXPECT_EQ(kv::test::readFile(dir.filePath("a.txt")), "A");
        EXPECT_EQ(kv::test::readFile(dir.filePath("b.txt")), "B");
        EXPECT_EQ(model().files().first().status.kind(), kv::ProcessingStatus::Kind::Pending);
        EXPECT_EQ(start->text(), "12000");
    }

    // "9998" is in range, so the message and no-names text hide and the names run 9998 and 9999,
    // the largest accepted number; four digits exceed the padding of 3.
    start->selectAll();
    QTest::keyClicks(start, "9998");
    EXPECT_TRUE(field->problemLabel()->isHidden());
    EXPECT_TRUE(panel().noNamesText()->isHidden());
    EXPECT_EQ(newNamesShown(), (QStringList{"9998.txt", "9999.txt"}));
}

// Numbers typed at the very ends of the 64-bit range (and past them) stay as typed and make no names while the
// pattern numbers its names: the preview shows dashes, never a wrapped number, and the field says what it takes.
// A template without "{index}" makes its names whatever the start number.
TEST_F(BatchRenameScreenInWindow, NumbersTypedAtTheEndsOfTheRangeShowTheirHintAndNoWrappedName) {
    add({file("a.txt", "A"), file("b.txt", "B")});
    // The expected hints are the localized strings for these keys, whatever their wording.
    const QString dash = kv::L("\u2014");
    const QString startHint = kv::L("rename_invalid_start_number_hint");
    const QString paddingHint = kv::L("rename_invalid_padding_hint");
    struct Case {
        RenamePattern pattern;
        bool padding; // typed into the padding field, else the start number's
        const char* typed;
        QString hint;
        QStringList shown;
    };
    const Case cases[] = {
        {RenamePattern::Sequence, false, "9223372036854775807", startHint, {dash, dash}},
        {RenamePattern::Sequence, false, "9223372036854775806", startHint, {dash, dash}}, // the last file at the end
        {RenamePattern::Sequence, false, "9223372036854775808", startHint, {dash, dash}}, // past 64 bits
        {RenamePattern::Sequence, false, "-9223372036854775808", startHint, {dash, dash}},
        {RenamePattern::Sequence, true, "9223372036854775807", paddingHint, {dash, dash}},
        {RenamePattern::Sequence, true, "-5", paddingHint, {dash, dash}},
        {RenamePattern::Template, false, "9223372036854775807", QString(), {"a.txt", "b.txt"}},
        {RenamePattern::Sequence, false, "9998", QString(), {"9998.txt", "9999.txt"}},
    };
    // Each case picks its pattern, then resets both fields to values in range, start 1 and padding
    // 3, before typing into the field under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.padding ? " as padding" : " as start number"));
        choosePattern(c.pattern);
        for (kv::NumericStepperField* other : {panel().startNumberField(), panel().paddingField()}) {
            // Each case starts from numbers in range.
            other->textField()->selectAll();
            QTest::keyClicks(other->textField(), other == panel().paddingField() ? "3" : "1");
        }
        kv::NumericStepperField* field = c.padding ? panel().paddingField() : panel().startNumberField();
        QLineEdit* text = field->textField();
        // The click and selectAll make the typed text replace the field's contents, and the field
        // must show exactly what was typed, even past 64 bits.
        QTest::mouseClick(text, Qt::LeftButton);
        text->selectAll();
        QTest::keyClicks(text, c.typed);
        EXPECT_EQ(text->text(), c.typed);
        EXPECT_EQ(newNamesShown(), c.shown);
        // An empty hint means the case is valid: the message and no-names text hide, and the
        // example shows the first row's new name. Otherwise the message carries the hint and the
        // example hides.
        EXPECT_EQ(field->problemLabel()->isHidden(), c.hint.isEmpty());
        EXPECT_EQ(field->problemLabel()->text(), c.hint);
        EXPECT_EQ(panel().noNamesText()->isHidden(), c.hint.isEmpty());
        EXPECT_EQ(panel().example()->isHidden(), !c.hint.isEmpty());
        if (c.hint.isEmpty()) {
            EXPECT_EQ(panel().example()->text(), c.shown.first());
        }
    }
}

// A new name longer than the file system takes is flagged before the run, as a duplicate is: its row tells the
// reason, the panel says it under the example, and the preview shows it under the name.
TEST_F(BatchRenameScreenInWindow, ANameTooLongForTheDiskIsFlaggedInThePreview) {
    // The 295 letters of prefix plus "_a.txt" make 301 bytes, past the 255 in the message. The
    // expected reason is built from the localized string with those two numbers, and its English
    // text is checked too.
    add({file("a.txt"), file("b.txt")});
    choosePattern(RenamePattern::OriginalName);
    QTest::mouseClick(panel().prefixField(), Qt::LeftButton);
    QTest::keyClicks(panel().prefixField(), QString(295, QLatin1Char('p'))); // "ppp…p_a.txt": 301 bytes
    const QString reason = kv::L("rename_new_name_too_long").arg(301).arg(255);
    EXPECT_EQ(reason, "Too long for the file system: 301 bytes, at most 255.");
    const auto& table = screen->tableModel();
    // The same reason reaches the row's tooltip, the panel's problem label under the example, and
    // the example's colour, which turns red.
    EXPECT_EQ(table.index(0, BatchRenameView::NewNameColumn).data(Qt::ToolTipRole).toString(), reason);
    EXPECT_TRUE(panel().nameProblem()->isVisible());
    EXPECT_EQ(panel().nameProblem()->text(), reason);
    EXPECT_EQ(panel().example()->palette().color(QPalette::WindowText), kv::colors::red());

    // Return on the table's current row opens that row's preview; the sheet shows the length
    // problem in its labelled "text" child and has no duplicate warning.
    screen->table()->setFocus(Qt::TabFocusReason);
    screen->table()->setCurrentIndex(table.index(0, 0));
    QTest::keyClick(screen->table(), Qt::Key_Return);
    auto* sheet = content<kv::RenamePreviewSheet>(screen->previewWindows().window());
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->nameProblem(), nullptr);
    EXPECT_EQ(sheet->nameProblem()->findChild<QLabel*>("text")->text(), reason);
    EXPECT_EQ(sheet->duplicateWarning(), nullptr);
    screen->previewWindows().window()->close();

    // Short enough again: nothing is flagged.
    panel().prefixField()->selectAll();
    QTest::keyClicks(panel().prefixField(), "p");
    EXPECT_TRUE(table.index(0, BatchRenameView::NewNameColumn).data(Qt::ToolTipRole).toString().isEmpty());
    EXPECT_FALSE(panel().nameProblem()->isVisible());
}

// Why a row failed is reached with the keyboard: Return on the row opens its preview with the reason, and the
// row's cells describe it to assistive tools.
TEST_F(BatchRenameScreenInWindow, AFailedRowsReasonIsReachedByKeyboard) {
    add({file("a.txt"), file("b.txt")});
    // The file is removed after it is listed, so the run reaches it and fails. The test waits
    // until the second row completes, then expects the first to have failed with the not-found
    // reason.
    ASSERT_TRUE(QFile::remove(dir.filePath("a.txt")));
    QTest::mouseClick(toolbarButton("renameAllButton"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return model().files().last().status.kind() == kv::ProcessingStatus::Kind::Completed; }));
    const QString reason = kv::L("error_rename_file_not_found");
    ASSERT_EQ(model().files().first().status, kv::ProcessingStatus::failed(reason));

    kv::FileTableView* table = screen->table();
    table->setFocus(Qt::TabFocusReason);
    // Return on the failed row opens its preview with the reason in the sheet's labelled "text"
    // child.
    table->setCurrentIndex(screen->tableModel().index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    auto* sheet = content<kv::RenamePreviewSheet>(screen->previewWindows().window());
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->failureReason(), nullptr);
    EXPECT_EQ(sheet->failureReason()->findChild<QLabel*>("text")->text(), reason);
    screen->previewWindows().window()->close();

    // Through Qt's accessibility interfaces, both name cells of the failed row report the reason
    // as their description, so assistive tools can read it without the preview.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->tableInterface(), nullptr);
    for (int column : {int(BatchRenameView::NameColumn), int(BatchRenameView::NewNameColumn)}) {
        QAccessibleInterface* cell = view->tableInterface()->cellAt(0, column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Description), reason) << column;
    }
    // The renamed row has nothing to tell.
    EXPECT_EQ(view->tableInterface()->cellAt(1, BatchRenameView::NameColumn)->text(QAccessible::Description), QString());
}

// A long name without spaces wraps inside its cell at the default width; the row grows to hold it.
TEST_F(BatchRenameScreenInWindow, LongNamesWrapInsideTheirCells) {
    // A 160-character name ("x" times 156 plus ".jpg") is listed beside a short one. A one-letter
    // prefix makes the new name long as well, and the test waits until the long row is taller than
    // the short one.
    const QString longName = QString(156, QLatin1Char('x')) + ".jpg";
    add({file(longName), file("short.txt")});
    choosePattern(RenamePattern::OriginalName);
    QTest::keyClicks(panel().prefixField(), "p");
    ASSERT_TRUE(eventually([&] {
        return screen->table()->rowHeight(0) > screen->table()->rowHeight(1);
    }));
    kv::FileTableView* table = screen->table();
    std::vector<qreal> textWidths;
    for (int column : {int(BatchRenameView::NameColumn), int(BatchRenameView::NewNameColumn)}) {
        const QModelIndex index = screen->tableModel().index(0, column);
        // The long name's cells are drawn by the wrapping delegate. Each column is at least 120
        // pixels wide, the wrapped text's height fits the delegate's text rectangle (with half a
        // pixel for rounding), and the cell ends inside the viewport.
        auto* delegate = qobject_cast<kv::renameui::WrappedNameDelegate*>(table->itemDelegateForColumn(column));
        ASSERT_NE(delegate, nullptr);
        const QRect cell = table->visualRect(index);
        const QRectF text = delegate->textRect(cell, index);
        textWidths.push_back(text.width());
        EXPECT_GE(table->columnWidth(column), 120) << column;
        EXPECT_LE(kv::renameui::wrappedHeight(index.data().toString(), kv::textStyles::body(), text.width()),
                  text.height() + 0.5)
            << column;
        EXPECT_LE(cell.right(), table->viewport()->width()) << column; // no sideways scrolling
    }
    // Both names share the room: the name's symbol takes its part from the name's column only.
    EXPECT_NEAR(textWidths[0], textWidths[1], 1);
}

// In the field being typed in, Ctrl+V pastes text. A click on the list takes the keyboard, as in the other
// tools: Ctrl+V then adds the files on the clipboard (folders the same way a drop does), and the prefix
// keeps its text.
TEST_F(BatchRenameScreenInWindow, AClickOnTheListTakesTheKeyboardSoPasteAddsFiles) {
    // Focus starts in the prefix field, where keystrokes edit text.
    add({file("a.txt")});
    choosePattern(RenamePattern::Sequence);
    QLineEdit* prefix = panel().prefixField();
    QTest::mouseClick(prefix, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), prefix);
    QTest::keyClicks(prefix, "pre_");

    QDir(dir.path()).mkdir("Holiday");
    // The clipboard takes ownership of the QMimeData. It holds a folder and a file as URLs plus
    // plain text, so the test can tell which of the two a paste used.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(dir.filePath("Holiday")), QUrl::fromLocalFile(dir.filePath("a.txt"))});
    data->setText("pasted");
    QApplication::clipboard()->setMimeData(data);
    // In the text field Ctrl+V pastes only the text: the prefix becomes "pre_pasted" and the list
    // keeps its one entry.
    QTest::keyClick(prefix, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model().files().size(), 1);
    EXPECT_EQ(prefix->text(), "pre_pasted");

    kv::FileTableView* table = screen->table();
    const QPoint row = table->visualRect(screen->tableModel().index(0, 0)).center();
    // A click on a row gives the table focus; Ctrl+V there adds both URLs, the folder "Holiday"
    // and "a.txt" again, taking the list from one to three with the folder second.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row);
    ASSERT_EQ(QApplication::focusWidget(), table);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(model().files().size(), 3);
    EXPECT_EQ(model().files()[1].name, "Holiday");
    // Pasting into the table leaves the prefix field and the model's prefix as they were.
    EXPECT_EQ(prefix->text(), "pre_pasted");
    EXPECT_EQ(model().prefix(), "pre_pasted");
}

// Return on the table's current row opens its preview.
TEST_F(BatchRenameScreenInWindow, ReturnOnARowOpensItsPreview) {
    // The current row starts at row 0 and Down moves it to row 1, so the preview that Return opens
    // shows "b.txt".
    add({file("a.txt"), file("b.txt")});
    kv::FileTableView* table = screen->table();
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(screen->tableModel().index(0, 0));
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Return);
    auto* sheet = content<kv::RenamePreviewSheet>(screen->previewWindows().window());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->currentName()->text(), "b.txt");
    screen->previewWindows().window()->close();

    // The row's own buttons are for the pointer; the keyboard finds them in the current row's menu.
    auto* reveal = screen->table()->actionsView(0)->findChild<QAbstractButton*>("revealButton");
    ASSERT_NE(reveal, nullptr);
    EXPECT_FALSE(reveal->focusPolicy() & Qt::TabFocus);
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(screen->tableModel().index(0, 0));
    // Shift+F10 opens the context menu for the current row, row 0. Its action has the same object
    // name as the button, and choosing it reveals "a.txt" through the recording revealer.
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("revealButton")));
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(revealer.revealed, QStringList{dir.filePath("a.txt")});
}

TEST_F(BatchRenameViewTest, HelpWindowHeadsTheImageGroupAsItsOwn) {
    // Every label's text is collected. Both group headings must be present and must differ, so the
    // image placeholders sit under a heading of their own, not the metadata one.
    kv::MetadataDialogView help(model());
    QStringList headings;
    for (QLabel* label : help.findChildren<QLabel*>())
        headings << label->text();
    EXPECT_TRUE(headings.contains(kv::L("rename_template_image_placeholders")));
    EXPECT_TRUE(headings.contains(kv::L("rename_template_metadata_placeholders")));
    EXPECT_NE(kv::L("rename_template_image_placeholders"), kv::L("rename_template_metadata_placeholders"));
}

} // namespace
