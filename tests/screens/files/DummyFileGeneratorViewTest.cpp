// SPDX-License-Identifier: MIT
#include "dummy/DummyFileViewModel.h"
#include "dummy/DummyFileViewModelTestSupport.h"
#include "platform/Localization.h"
#include "schema/SchemaLibrary.h"
#include "screens/files/dummy/ColourWell.h"
#include "screens/files/dummy/DocumentSchemaConfigSheet.h"
#include "screens/files/dummy/DummyFileGeneratorView.h"
#include "screens/files/dummy/DummyPreviewSheet.h"
#include "screens/files/dummy/DummySettingsPanelView.h"
#include "platform/ByteCountFormat.h"
#include "screens/frame/FileCells.h"
#include "screens/frame/FileTableView.h"
#include "screens/frame/RowActionButtons.h"
#include "support/Patience.h"
#include "widgets/OutputFolderPickerView.h"
#include "screens/frame/ScreenDialogs.h"
#include "support/TestFiles.h"
#include "widgets/FileRevealer.h"
#include "widgets/NumericStepperField.h"
#include "widgets/ScreenHeader.h"
#include "widgets/SegmentedPicker.h"
#include "workflows/ModelRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using kv::DocumentSchemaConfigSheet;
using kv::DummyDocumentFormat;
using kv::DummyFileGeneratorView;
using kv::DummyFileType;
using kv::DummyFileViewModel;
using kv::FileItem;
using kv::ProcessingStatus;

namespace {

using kv::test::eventually;

class AnsweringDialogs : public kv::ScreenDialogs {
public:
    void chooseFiles(QWidget*, const QString&, const QStringList&, FilesChosen chosen) override { chosen({}); }
    void chooseFolder(QWidget*, const QString&, const QString&, FolderChosen chosen) override { chosen(folder); }
    QWidget* confirm(QWidget*, const Confirmation& confirmation, Answered answered) override {
        ++confirmations;
        lastMessage = confirmation.message;
        answered(confirmAnswer);
        return nullptr;
    }
    std::optional<QString> folder;
    bool confirmAnswer = true;
    int confirmations = 0;
    QString lastMessage;
};

class NoRevealer : public kv::FileRevealer {
public:
    bool reveal(const QString& path) override {
        revealed << path;
        return true;
    }
    QStringList revealed;
};

// The toolbar button a person presses for an action.
QToolButton* toolbarButton(DummyFileGeneratorView& screen, const char* actionName) {
    QAction* action = screen.action(QString::fromLatin1(actionName));
    for (QToolButton* button : screen.header()->findChildren<QToolButton*>())
        if (button->defaultAction() == action)
            return button;
    return nullptr;
}

// Chooses an entry of a picker with the keyboard, as a person would.
void chooseWithKeys(QComboBox* picker, int index) {
    picker->setFocus();
    while (picker->currentIndex() < index)
        QTest::keyClick(picker, Qt::Key_Down);
    while (picker->currentIndex() > index)
        QTest::keyClick(picker, Qt::Key_Up);
}

void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

class DummyScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        makeScreen();
    }

    // A fresh registry and screen over the same store, as after a restart.
    void makeScreen() {
        screen.reset();
        models = std::make_unique<kv::ModelRegistry>();
        kv::Preferences& store = preferences;
        auto writer = gated ? std::shared_ptr<const kv::DummyFileJobService>(gated) : kv::makeDummyFileJobService();
        models->registerFactory<DummyFileViewModel>([&store, writer] {
            return std::make_unique<DummyFileViewModel>(store, std::make_shared<kv::SchemaLibrary>(store), writer);
        });
        context = std::make_unique<kv::ScreenContext>(kv::ScreenContext{*models, preferences, revealer});
        screen = std::make_unique<DummyFileGeneratorView>(*context, &dialogs);
        screen->resize(1100, 720);
        screen->show();
        model().setOutputFolder(folder.path());
    }

    DummyFileViewModel& model() { return screen->model(); }
    kv::DummySettingsPanelView& panel() { return *screen->settingsPanel(); }
    void generate() {
        QToolButton* button = toolbarButton(*screen, "generateAction");
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void waitForBatch() { ASSERT_TRUE(eventually([this] { return !model().isGenerating(); })); }
    // The schema editor of a CSV document, opened from the panel and active; nullptr when it did not open.
    DocumentSchemaConfigSheet* openCsvSchemaSheet() {
        chooseWithKeys(panel().fileTypePicker(), 1);
        chooseWithKeys(panel().documentFormatPicker(), 1);
        QTest::mouseClick(panel().schemaButton(), Qt::LeftButton);
        DocumentSchemaConfigSheet* sheet = panel().schemaEditor();
        if (!sheet || !QTest::qWaitForWindowExposed(sheet, kv::test::patienceMs))
            return nullptr;
        sheet->activateWindow();
        return QTest::qWaitForWindowActive(sheet, kv::test::patienceMs) ? sheet : nullptr;
    }
    void setNumberOfFiles(int count) { typeInto(panel().numberOfFilesField()->textField(), QString::number(count)); }

    QTemporaryDir folder;
    kv::MemoryPreferences preferences;
    std::shared_ptr<kv::test::GatedDummyWriter> gated;
    std::unique_ptr<kv::ModelRegistry> models;
    NoRevealer revealer;
    AnsweringDialogs dialogs;
    std::unique_ptr<kv::ScreenContext> context;
    std::unique_ptr<DummyFileGeneratorView> screen;
};

TEST_F(DummyScreenTest, GeneratesFivePngImagesIntoTheChosenFolder) {
    EXPECT_FALSE(screen->action("clearAllAction")->isEnabled());
    EXPECT_TRUE(screen->action("generateAction")->isEnabled());
    // The folder comes from the panel's chooser.
    QTemporaryDir chosen;
    dialogs.folder = chosen.path();
    QTest::mouseClick(panel().outputFolder()->findChild<QWidget*>(QStringLiteral("chooseFolderButton")),
                      Qt::LeftButton);
    EXPECT_EQ(model().outputFolder(), chosen.path());
    setNumberOfFiles(5);
    EXPECT_EQ(model().numberOfFiles(), 5);

    generate();
    EXPECT_FALSE(screen->action("generateAction")->isEnabled());
    waitForBatch();
    EXPECT_TRUE(screen->action("generateAction")->isEnabled());
    ASSERT_EQ(screen->tableModel().rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        const FileItem* entry = screen->tableModel().entry(row);
        EXPECT_EQ(entry->status.kind(), ProcessingStatus::Kind::Completed);
        const QImage image(*entry->outputPath);
        EXPECT_EQ(image.size(), QSize(800, 600)) << entry->name.toStdString();
        EXPECT_EQ(DummyFileGeneratorView::nameSymbol(*entry), "photo.fill");
    }
    EXPECT_EQ(kv::test::folderEntries(chosen.path()),
              QStringList({"dummy_800x600_1.png", "dummy_800x600_2.png", "dummy_800x600_3.png",
                           "dummy_800x600_4.png", "dummy_800x600_5.png"}));
    // The tooltips say what this tool does: the whole name and a generated file to drag; Clear All deletes.
    const QString nameTip = screen->tableModel().index(0, DummyFileGeneratorView::NameColumn).data(Qt::ToolTipRole).toString();
    EXPECT_EQ(nameTip, "dummy_800x600_1.png\nDrag to export the generated file");
    EXPECT_EQ(screen->action("clearAllAction")->toolTip(), kv::L("dummy_clear_all_tooltip"));
    EXPECT_TRUE(screen->action("clearAllAction")->toolTip().contains("disk"));
}

// A value out of range stays as typed; Generate then starts nothing and names the field and what it takes.
TEST_F(DummyScreenTest, OutOfRangeValuesStartNothingAndAreNamedBesideTheirField) {
    chooseWithKeys(panel().fileTypePicker(), 1);
    ASSERT_EQ(model().documentFormat(), DummyDocumentFormat::txt);
    typeInto(panel().sizeField(), "5000");
    EXPECT_TRUE(panel().sizeProblem()->isHidden()); // typing alone names nothing
    generate();
    EXPECT_FALSE(model().isGenerating());
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    EXPECT_TRUE(kv::test::folderEntries(folder.path()).isEmpty());
    EXPECT_EQ(panel().sizeField()->text(), "5000");
    EXPECT_EQ(model().fileSize(), "5000");
    ASSERT_FALSE(panel().sizeProblem()->isHidden());
    EXPECT_EQ(panel().sizeProblem()->text(), "Enter a size from 1 to 1,000 KB.");
    typeInto(panel().sizeField(), "500");
    EXPECT_TRUE(panel().sizeProblem()->isHidden());

    // An image whose sides and count are all wrong: each is named; a side read with its group separator counts.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    chooseWithKeys(panel().fileTypePicker(), 0);
    typeInto(panel().widthField(), "20000");
    typeInto(panel().heightField(), "tall");
    setNumberOfFiles(12000);
    EXPECT_EQ(panel().numberOfFilesField()->textField()->text(), "12000");
    generate();
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    EXPECT_EQ(panel().dimensionsProblem()->text(),
              kv::L("dummy_invalid_width_hint") + "\n" + kv::L("dummy_invalid_height_hint"));
    EXPECT_FALSE(panel().numberOfFilesProblem()->isHidden());
    EXPECT_EQ(panel().numberOfFilesProblem()->text(), "Enter a number of files from 1 to 9,999.");
    typeInto(panel().widthField(), "1,000");
    typeInto(panel().heightField(), "10");
    EXPECT_TRUE(panel().dimensionsProblem()->isHidden());
    setNumberOfFiles(1);
    EXPECT_TRUE(panel().numberOfFilesProblem()->isHidden());
    generate();
    waitForBatch();
    ASSERT_EQ(screen->tableModel().rowCount(), 1);
    EXPECT_EQ(screen->tableModel().entry(0)->name, "dummy_1000x10_1.png");
    EXPECT_EQ(QImage(*screen->tableModel().entry(0)->outputPath).size(), QSize(1000, 10));
    QLocale::setDefault(before);
}

// A DOCX package needs 3 KB; a smaller size is named beside the size before anything is written.
TEST_F(DummyScreenTest, ADocxSizeTooSmallForItsPackageIsNamedBesideTheSize) {
    chooseWithKeys(panel().fileTypePicker(), 1);
    chooseWithKeys(panel().documentFormatPicker(), 3);
    ASSERT_EQ(model().documentFormat(), DummyDocumentFormat::docx);
    typeInto(panel().sizeField(), "2");
    generate();
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    EXPECT_FALSE(panel().sizeProblem()->isHidden());
    EXPECT_EQ(panel().sizeProblem()->text(), kv::L("dummy_invalid_docx_size_hint").arg(3).arg("KB"));
    typeInto(panel().sizeField(), "3");
    EXPECT_TRUE(panel().sizeProblem()->isHidden());
    generate();
    waitForBatch();
    ASSERT_EQ(model().files().size(), 1);
    EXPECT_EQ(model().files().last().status.kind(), ProcessingStatus::Kind::Completed);
    EXPECT_EQ(QFileInfo(*model().files().last().outputPath).size(), 3000);
}

// Clear All deletes files, so it waits for the batch; its question says how many files go.
TEST_F(DummyScreenTest, ClearAllWaitsForTheBatchAndSaysHowManyFilesItDeletes) {
    gated = std::make_shared<kv::test::GatedDummyWriter>();
    makeScreen();
    setNumberOfFiles(2);
    generate();
    ASSERT_TRUE(gated->waitForCalls(1));
    ASSERT_TRUE(eventually([this] { return screen->tableModel().rowCount() == 1; }));
    EXPECT_FALSE(screen->action("clearAllAction")->isEnabled());
    screen->requestClearAll();
    EXPECT_EQ(dialogs.confirmations, 0);
    gated->open();
    waitForBatch();
    ASSERT_TRUE(screen->action("clearAllAction")->isEnabled());
    QTest::mouseClick(toolbarButton(*screen, "clearAllAction"), Qt::LeftButton);
    EXPECT_EQ(dialogs.confirmations, 1);
    EXPECT_TRUE(dialogs.lastMessage.contains(QLatin1String("2"))) << dialogs.lastMessage.toStdString();
    EXPECT_EQ(screen->tableModel().rowCount(), 0);
    // The files go away from the window.
    EXPECT_TRUE(eventually([this] { return kv::test::folderEntries(folder.path()).isEmpty(); }));
}

// A CSV document with a schema edited in the sheet: a column added, its kind changed, saved under a new
// name; after a restart the saved schema is there to pick again, and the document carries its columns.
TEST_F(DummyScreenTest, ACsvWithASchemaEditedInTheSheet) {
    chooseWithKeys(panel().fileTypePicker(), 1);
    chooseWithKeys(panel().documentFormatPicker(), 1);
    ASSERT_EQ(model().documentFormat(), DummyDocumentFormat::csv);
    EXPECT_FALSE(panel().rowsSection()->isHidden());
    EXPECT_TRUE(panel().sizeSection()->isHidden());
    typeInto(panel().rowsField()->textField(), "10");
    EXPECT_EQ(model().numberOfRows(), "10");

    QTest::mouseClick(panel().schemaButton(), Qt::LeftButton);
    DocumentSchemaConfigSheet* sheet = panel().schemaEditor();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, kv::test::patienceMs));
    EXPECT_EQ(sheet->table()->rowCount(), 11);
    EXPECT_FALSE(sheet->deleteButton()->isVisible());
    QTest::mouseClick(sheet->addColumnButton(), Qt::LeftButton);
    ASSERT_EQ(model().documentSchema().fields.size(), 12);
    const QUuid added = model().documentSchema().fields.last().id;
    EXPECT_EQ(model().documentSchema().fields.last().name, "Column12");
    QLineEdit* name = sheet->nameEditor(added);
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClicks(name, "Nickname");
    EXPECT_EQ(model().documentSchema().fields.last().name, "Nickname");
    QComboBox* kind = sheet->typeEditor(added);
    chooseWithKeys(kind, 0);
    EXPECT_EQ(model().documentSchema().fields.last().dataType, kv::FieldDataType::integerAutoIncrement);
    chooseWithKeys(kind, 3);
    EXPECT_EQ(model().documentSchema().fields.last().dataType, kv::FieldDataType::loremWord);

    QTest::mouseClick(sheet->saveAsButton(), Qt::LeftButton);
    QDialog* dialog = sheet->nameDialog();
    ASSERT_TRUE(dialog);
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"));
    EXPECT_FALSE(confirm->isEnabled());
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("schemaName")), "People");
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(model().selectedSchemaName(), "People");
    EXPECT_TRUE(sheet->deleteButton()->isVisible());
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);

    makeScreen(); // a restart
    ASSERT_EQ(model().savedSchemas().size(), 1);
    QComboBox* picker = panel().schemaPicker();
    EXPECT_EQ(picker->currentText(), "People");
    chooseWithKeys(picker, 0); // the default fields
    EXPECT_EQ(model().documentSchema().fields.size(), 11);
    chooseWithKeys(picker, 1);
    ASSERT_EQ(model().documentSchema().fields.size(), 12);
    EXPECT_EQ(model().documentSchema().fields.last().name, "Nickname");

    generate();
    waitForBatch();
    ASSERT_EQ(model().files().size(), 1);
    const FileItem file = model().files().first();
    ASSERT_EQ(file.status.kind(), ProcessingStatus::Kind::Completed) << file.status.errorMessage().toStdString();
    EXPECT_EQ(file.name, "dummy_10rows_1.csv");
    const QList<QByteArray> lines = kv::test::readFile(*file.outputPath).split('\n');
    EXPECT_TRUE(lines.first().endsWith("Nickname")) << lines.first().toStdString();
}

// The schema row's background under the name field of a row of the editor's table.
QColor nameCellBackground(DocumentSchemaConfigSheet& sheet, int row) {
    QTableWidget* table = sheet.table();
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    const QImage shot = table->viewport()->grab(cell).toImage();
    return shot.pixelColor(shot.width() - 3, shot.height() / 2);
}

// With a saved CSV schema selected, switching to JSON shows JSON's own schema; editing, saving and deleting
// there never reach the CSV schema, which is there again on the way back.
TEST_F(DummyScreenTest, ASavedSchemaOfOneFormatIsNeverEditedFromTheOther) {
    chooseWithKeys(panel().fileTypePicker(), 1);
    chooseWithKeys(panel().documentFormatPicker(), 1);
    ASSERT_EQ(model().documentFormat(), DummyDocumentFormat::csv);
    const auto saveAs = [](DocumentSchemaConfigSheet* sheet, const QString& name) {
        QTest::mouseClick(sheet->saveAsButton(), Qt::LeftButton);
        QDialog* dialog = sheet->nameDialog();
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("schemaName")), name);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    };
    QTest::mouseClick(panel().schemaButton(), Qt::LeftButton);
    DocumentSchemaConfigSheet* sheet = panel().schemaEditor();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, kv::test::patienceMs));
    saveAs(sheet, "My CSV");
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    ASSERT_EQ(panel().schemaPicker()->currentText(), "My CSV");
    const QByteArray csvStored = *preferences.bytesValue(kv::SchemaLibrary::libraryKey);

    chooseWithKeys(panel().documentFormatPicker(), 2);
    ASSERT_EQ(model().documentFormat(), DummyDocumentFormat::json);
    EXPECT_EQ(panel().schemaPicker()->currentText(), kv::L("schema_default_name"));
    EXPECT_EQ(panel().schemaPicker()->count(), 1);
    EXPECT_EQ(model().documentSchema().fields.size(), 13);

    QTest::mouseClick(panel().schemaButton(), Qt::LeftButton);
    sheet = panel().schemaEditor();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet, kv::test::patienceMs));
    EXPECT_EQ(sheet->savedSchemaPicker()->currentText(), kv::L("schema_default_name"));
    EXPECT_FALSE(sheet->deleteButton()->isVisible());
    EXPECT_FALSE(sheet->renameButton()->isVisible());
    EXPECT_EQ(sheet->table()->rowCount(), 13);
    // The rows alternate, also under the name fields.
    EXPECT_NE(nameCellBackground(*sheet, 0), nameCellBackground(*sheet, 1));
    QTest::mouseClick(sheet->addColumnButton(), Qt::LeftButton);
    EXPECT_EQ(model().documentSchema().fields.size(), 14);
    saveAs(sheet, "My JSON");
    EXPECT_EQ(model().selectedSchemaName(), "My JSON");
    // Choosing another schema shows it from its first row, wherever the last one was scrolled to.
    QScrollBar* scroll = sheet->table()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum());
    chooseWithKeys(sheet->savedSchemaPicker(), 0);
    EXPECT_EQ(model().documentSchema().fields.size(), 13);
    EXPECT_EQ(scroll->value(), 0);
    chooseWithKeys(sheet->savedSchemaPicker(), 1);
    ASSERT_EQ(model().selectedSchemaName(), "My JSON");
    ASSERT_TRUE(sheet->deleteButton()->isVisible());
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(sheet->deleteConfirmation());
    QTest::mouseClick(sheet->deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("confirmDelete")),
                      Qt::LeftButton);
    EXPECT_FALSE(model().selectedSchemaId());
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    // Only the JSON schema came and went: the library holds the CSV schema exactly as it was.
    EXPECT_EQ(*preferences.bytesValue(kv::SchemaLibrary::libraryKey), csvStored);

    chooseWithKeys(panel().documentFormatPicker(), 1);
    EXPECT_EQ(panel().schemaPicker()->currentText(), "My CSV");
    EXPECT_EQ(model().documentSchema().fields.size(), 11);
    generate();
    waitForBatch();
    ASSERT_EQ(model().files().size(), 1);
    EXPECT_TRUE(model().files().first().name.endsWith(".csv"));
}

// Another window's panel over the same model (File > New Window) changes what the schema editor is about: a
// delete or rename asked for acts on the schema selected when asked, a question about a schema the other
// window deleted closes, and the editor closes once the other window picks another kind of document.
TEST_F(DummyScreenTest, TheSchemaEditorKeepsToItsSubjectWhileAnotherWindowChangesIt) {
    DocumentSchemaConfigSheet* sheet = openCsvSchemaSheet();
    ASSERT_TRUE(sheet);
    QPointer<DocumentSchemaConfigSheet> editor = sheet;
    const auto saveAs = [&sheet](const QString& name) {
        QTest::mouseClick(sheet->saveAsButton(), Qt::LeftButton);
        QDialog* dialog = sheet->nameDialog();
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("schemaName")), name);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    };
    saveAs("One");
    saveAs("Two");
    ASSERT_EQ(model().selectedSchemaName(), "Two");
    const auto savedNames = [this] {
        QStringList names;
        for (const kv::SavedSchema& saved : model().savedSchemas())
            names << saved.name;
        return names;
    };

    kv::DummySettingsPanelView other(model(), [] {});
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, kv::test::patienceMs));

    // Delete is asked about "Two"; the other window picks "One" before the answer.
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    QDialog* question = sheet->deleteConfirmation();
    ASSERT_TRUE(question);
    chooseWithKeys(other.schemaPicker(), other.schemaPicker()->findText("One"));
    ASSERT_EQ(model().selectedSchemaName(), "One");
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmDelete")), Qt::LeftButton);
    EXPECT_EQ(savedNames(), QStringList{"One"});
    EXPECT_EQ(model().selectedSchemaName(), "One");

    // Rename is asked about "One", a new name typed; the other window deletes "One" in its own editor.
    QTest::mouseClick(sheet->renameButton(), Qt::LeftButton);
    QPointer<QDialog> rename = sheet->nameDialog();
    ASSERT_TRUE(rename);
    QTest::keyClicks(rename->findChild<QLineEdit*>(QStringLiteral("schemaName")), " renamed");
    QTest::mouseClick(other.schemaButton(), Qt::LeftButton);
    DocumentSchemaConfigSheet* otherSheet = other.schemaEditor();
    ASSERT_TRUE(otherSheet && otherSheet != sheet);
    QTest::mouseClick(otherSheet->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(otherSheet->deleteConfirmation());
    QTest::mouseClick(otherSheet->deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("confirmDelete")),
                      Qt::LeftButton);
    EXPECT_TRUE(savedNames().isEmpty());
    EXPECT_TRUE(eventually([&rename] { return !rename || !rename->isVisible(); })) << "nothing left to rename";
    EXPECT_TRUE(savedNames().isEmpty()) << "no schema came back under the typed name";
    QTest::mouseClick(otherSheet->doneButton(), Qt::LeftButton);

    // An edit in this editor, then the other window picks JSON: the editor closes and the edit is kept.
    QTest::mouseClick(sheet->addColumnButton(), Qt::LeftButton);
    const QUuid added = model().documentSchema().fields.last().id;
    ASSERT_TRUE(editor && editor->isVisible());
    chooseWithKeys(other.documentFormatPicker(), 2);
    ASSERT_EQ(model().documentFormat(), DummyDocumentFormat::json);
    EXPECT_TRUE(eventually([&editor] { return !editor || !editor->isVisible(); }));
    chooseWithKeys(other.documentFormatPicker(), 1);
    EXPECT_EQ(model().documentSchema().fields.last().id, added);
}

TEST_F(DummyScreenTest, ThePreviewOfAGeneratedJpegShowsItsPixelAndFileSize) {
    typeInto(panel().widthField(), "40");
    typeInto(panel().heightField(), "30");
    QTest::mouseClick(panel().imageFormatPicker()->button(1), Qt::LeftButton);
    EXPECT_EQ(model().imageFormat(), kv::DummyImageFormat::Jpeg);
    generate();
    waitForBatch();
    ASSERT_EQ(screen->tableModel().rowCount(), 1);
    const FileItem entry = *screen->tableModel().entry(0);
    EXPECT_EQ(entry.name, "dummy_40x30_1.jpg");
    auto* actions = qobject_cast<kv::RowActionButtons*>(screen->table()->actionsView(0));
    ASSERT_TRUE(actions);
    QToolButton* eye = actions->button(QStringLiteral("previewButton"));
    ASSERT_TRUE(eye && eye->isVisible());
    QTest::mouseClick(eye, Qt::LeftButton);
    auto* sheet = screen->previewWindows().window()->findChild<kv::DummyPreviewSheet*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(eventually([sheet] { return !sheet->isLoading(); }));
    EXPECT_TRUE(sheet->previewArea()->hasImage());
    EXPECT_EQ(sheet->previewArea()->pixelSizeText(), QString::fromUtf8("40 × 30"));
    EXPECT_EQ(sheet->previewArea()->fileSizeText(), kv::formatByteCount(*entry.outputSize));
    EXPECT_EQ(screen->previewWindows().window()->windowTitle(), kv::L("preview_title"));
}

// A long batch keeps the file being written in view and says under the rows how far it has come, unless the
// person scrolls away from the end; going back to the end follows the batch again.
TEST_F(DummyScreenTest, ALongBatchKeepsTheRunningRowInViewAndShowsItsProgress) {
    gated = std::make_shared<kv::test::GatedDummyWriter>();
    makeScreen();
    setNumberOfFiles(40);
    kv::FileTableView* table = screen->table();
    const auto lastRowInView = [&] {
        const int last = screen->tableModel().rowCount() - 1;
        const QRect row = table->visualRect(screen->tableModel().index(last, 0));
        return row.isValid() && row.top() >= 0 && row.bottom() <= table->viewport()->height();
    };
    // Lets the running file finish and waits (with the event loop running) until the next one is written.
    const auto releaseUpTo = [&](int calls) {
        gated->release();
        ASSERT_TRUE(eventually([&] { return screen->tableModel().rowCount() == calls; }));
    };
    EXPECT_TRUE(screen->progressText().isEmpty());
    generate();
    for (int calls = 2; calls <= 30; ++calls)
        releaseUpTo(calls);
    ASSERT_GT(table->verticalScrollBar()->maximum(), 0); // more rows than the window shows
    EXPECT_TRUE(eventually(lastRowInView)); // the list follows at the pace the window is drawn
    EXPECT_EQ(screen->tableModel().entry(29)->status.kind(), ProcessingStatus::Kind::Processing);
    EXPECT_EQ(screen->progressText(), "Generating file 30 of 40");
    // The strip takes its own room under the rows: it covers none of them.
    EXPECT_GE(screen->progressView()->mapToGlobal(QPoint(0, 0)).y(),
              table->viewport()->mapToGlobal(QPoint(0, table->viewport()->height())).y());

    // Scrolled away to the top: the batch goes on without moving the view.
    QScrollBar* scroll = table->verticalScrollBar();
    QTest::keyClick(scroll, Qt::Key_Home);
    ASSERT_EQ(scroll->value(), 0);
    for (int calls = 31; calls <= 34; ++calls)
        releaseUpTo(calls);
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_FALSE(lastRowInView());
    // Back at the end, the view follows again.
    QTest::keyClick(scroll, Qt::Key_End);
    releaseUpTo(35);
    EXPECT_TRUE(eventually(lastRowInView));
    gated->open();
    waitForBatch();
    EXPECT_TRUE(lastRowInView());
    EXPECT_TRUE(screen->progressText().isEmpty());
    EXPECT_TRUE(screen->progressView()->isHidden());
}

TEST(DummyPreviewSheet, AMissingFileShowsTheErrorWithTheSizeLine) {
    FileItem entry;
    entry.name = "dummy_1.png";
    entry.path = "/no/such/dummy_1.png";
    entry.outputPath = entry.path;
    entry.outputSize = 1234;
    entry.status = ProcessingStatus::completed();
    kv::DummyPreviewSheet sheet(entry, nullptr);
    ASSERT_TRUE(eventually([&sheet] { return !sheet.isLoading(); }));
    EXPECT_FALSE(sheet.previewArea()->hasImage());
    EXPECT_TRUE(sheet.previewArea()->pixelSizeText().isEmpty());
    EXPECT_FALSE(sheet.previewArea()->fileSizeText().isEmpty());
}

TEST(DummyRows, SymbolsButtonsAndDragFollowTheEntry) {
    QTemporaryDir folder;
    FileItem done;
    done.name = "dummy_1.JPG";
    done.path = folder.filePath(done.name);
    kv::test::writeFile(done.path, "x");
    done.outputPath = done.path;
    done.status = ProcessingStatus::completed();
    EXPECT_EQ(DummyFileGeneratorView::nameSymbol(done), "photo.fill");
    EXPECT_TRUE(DummyFileGeneratorView::offersPreview(done));
    EXPECT_EQ(DummyFileGeneratorView::dragFile(done), done.path);

    FileItem text = done;
    text.name = "dummy_10KB_1.txt";
    EXPECT_EQ(DummyFileGeneratorView::nameSymbol(text), "doc.text.fill");
    EXPECT_FALSE(DummyFileGeneratorView::offersPreview(text));

    FileItem processing = done;
    processing.status = ProcessingStatus::processing();
    processing.outputPath.reset();
    EXPECT_FALSE(DummyFileGeneratorView::offersPreview(processing));
    EXPECT_FALSE(DummyFileGeneratorView::dragFile(processing));

    ASSERT_TRUE(QFile::remove(done.path));
    EXPECT_TRUE(DummyFileGeneratorView::offersPreview(done)); // no look at the disk for the buttons
    EXPECT_FALSE(DummyFileGeneratorView::dragFile(done));
}

// The panel scrolls when the window is short, so every control can be reached; it never gets narrower.
TEST_F(DummyScreenTest, EveryPanelControlIsReachableAtEverySize) {
    for (const QSize size : {QSize(1100, 720), QSize(1000, 600), QSize(485, 420)}) {
        screen->resize(size);
        QApplication::processEvents();
        auto* scroller = screen->findChild<QScrollArea*>(QStringLiteral("panelScroller"));
        ASSERT_TRUE(scroller);
        EXPECT_EQ(panel().width(), kv::DummySettingsPanelView::kWidth);
        for (DummyFileType type : {DummyFileType::Image, DummyFileType::Document}) {
            model().setFileType(type);
            QApplication::processEvents();
            QList<QWidget*> controls{panel().fileTypePicker(), panel().numberOfFilesField()->textField(),
                                     panel().outputFolder()};
            if (type == DummyFileType::Image)
                controls << panel().widthField() << panel().imageFormatPicker() << panel().colourWell();
            else
                controls << panel().documentFormatPicker() << panel().sizeField();
            for (QWidget* control : controls) {
                scroller->ensureWidgetVisible(control);
                QApplication::processEvents();
                const QRect shown = control->visibleRegion().boundingRect();
                EXPECT_EQ(shown.height(), control->height())
                    << size.width() << "x" << size.height() << " " << control->objectName().toStdString();
            }
        }
    }
}

// Space on Generate starts a batch and disables the button; the keyboard waits on the list where the batch
// shows, so a second Space neither hides the panel nor clears anything, and the button has the keyboard back
// when the batch has ended.
TEST_F(DummyScreenTest, SpaceOnGenerateThenSpaceAgainKeepsThePanel) {
    gated = std::make_shared<kv::test::GatedDummyWriter>();
    makeScreen();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get(), kv::test::patienceMs));
    QToolButton* button = toolbarButton(*screen, "generateAction");
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(gated->waitForCalls(1));
    ASSERT_TRUE(model().isGenerating());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), screen->table());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(screen->isPanelShown());
    gated->open();
    waitForBatch();
    EXPECT_TRUE(screen->isPanelShown());
    EXPECT_EQ(model().files().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

// Removing a field from the keyboard keeps the keyboard in the table, on the row that moved up (or the last
// one), and on the button that adds a first field once none is left; a second Space never reaches Cancel.
TEST_F(DummyScreenTest, RemovingAFieldKeepsTheKeyboardInTheTable) {
    DocumentSchemaConfigSheet* sheet = openCsvSchemaSheet();
    ASSERT_TRUE(sheet);
    const QList<kv::FieldSchema> fields = model().documentSchema().fields;
    ASSERT_GE(fields.size(), 3);

    QToolButton* remove = sheet->removeButton(fields[1].id);
    ASSERT_TRUE(remove);
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    ASSERT_EQ(model().documentSchema().fields.size(), fields.size() - 1);
    EXPECT_EQ(QApplication::focusWidget(), sheet->removeButton(fields[2].id)) << "the row that moved up";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_EQ(model().documentSchema().fields.size(), fields.size() - 2);

    const QUuid last = model().documentSchema().fields.last().id;
    sheet->removeButton(last)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), sheet->removeButton(model().documentSchema().fields.last().id))
        << "the new last row";
    for (int left = int(model().documentSchema().fields.size()); left > 0; --left)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(sheet->showsEmptyState());
    EXPECT_EQ(QApplication::focusWidget(), sheet->addFirstFieldButton());
    EXPECT_TRUE(sheet->isVisible());
    sheet->cancel();
}

// In a short window the panel scrolls inside its scroller: the wheel over the document format scrolls it on
// and leaves the format as it was.
TEST_F(DummyScreenTest, TheWheelScrollsThePanelPastItsMenus) {
    chooseWithKeys(panel().fileTypePicker(), 1);
    chooseWithKeys(panel().documentFormatPicker(), 1);
    screen->resize(485, 420);
    QApplication::processEvents();
    auto* scroller = screen->findChild<QScrollArea*>(QStringLiteral("panelScroller"));
    ASSERT_TRUE(scroller);
    ASSERT_GT(scroller->verticalScrollBar()->maximum(), 0);
    screen->table()->setFocus();
    QComboBox* format = panel().documentFormatPicker();
    const QPointF at(format->width() / 2.0, format->height() / 2.0);
    QWheelEvent event(at, format->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(format, &event);
    EXPECT_EQ(model().documentFormat(), DummyDocumentFormat::csv);
    EXPECT_GT(scroller->verticalScrollBar()->value(), 0);
}

// The wheel over a kind menu of the schema table scrolls the table and leaves the kind as it was; a menu the
// keyboard is on takes the wheel.
TEST_F(DummyScreenTest, TheWheelScrollsTheSchemaTablePastItsKindMenus) {
    DocumentSchemaConfigSheet* sheet = openCsvSchemaSheet();
    ASSERT_TRUE(sheet);
    const kv::FieldSchema first = model().documentSchema().fields.first();
    QComboBox* kind = sheet->typeEditor(first.id);
    ASSERT_TRUE(kind);
    sheet->cancelButton()->setFocus();
    QScrollBar* bar = sheet->table()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const auto wheel = [](QWidget* over) {
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
    };
    wheel(kind);
    EXPECT_EQ(model().documentSchema().fields.first().dataType, first.dataType);
    EXPECT_GT(bar->value(), 0);
    EXPECT_NE(QApplication::focusWidget(), kind);

    kind->setFocus(Qt::MouseFocusReason);
    wheel(kind);
    EXPECT_NE(model().documentSchema().fields.first().dataType, first.dataType);
    sheet->cancel();
}

} // namespace
