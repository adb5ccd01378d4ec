// SPDX-License-Identifier: MIT
#pragma once

#include "screens/files/dummy/DocumentSchemaConfigSheet.h"
#include "screens/frame/SettingsPanel.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kv {

class ColourWell;
class DummyFileViewModel;
class NumericStepperField;
class OutputFolderPickerView;
class SegmentedPicker;

// The Dummy File Generator settings: image or document; for an image its size, format and background
// colour; for a document its format and either its target size or its row count and schema (with the
// schema editor behind the "..." button); the number of files and the output folder. Every control writes
// straight into the model, which stores it; the panel follows the model back and names the setting that
// keeps Generate from running beside it.
class DummySettingsPanelView : public SettingsPanelFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    // `chooseOutputFolder` asks the screen to run its folder chooser.
    DummySettingsPanelView(DummyFileViewModel& model, std::function<void()> chooseOutputFolder,
                           QWidget* parent = nullptr);

    // Presents the schema editor (one at a time).
    void openSchemaEditor();
    // The open schema editor, or nullptr.
    DocumentSchemaConfigSheet* schemaEditor() const { return m_sheet; }

    QComboBox* fileTypePicker() const { return m_fileType; }
    QWidget* imageSection() const { return m_imageSection; }
    QWidget* documentSection() const { return m_documentSection; }
    QLineEdit* widthField() const { return m_width; }
    QLineEdit* heightField() const { return m_height; }
    SegmentedPicker* imageFormatPicker() const { return m_imageFormat; }
    ColourWell* colourWell() const { return m_colour; }
    QComboBox* documentFormatPicker() const { return m_documentFormat; }
    QWidget* rowsSection() const { return m_rowsSection; }
    NumericStepperField* rowsField() const { return m_rows; }
    QComboBox* schemaPicker() const { return m_schema; }
    QToolButton* schemaButton() const { return m_schemaButton; }
    QWidget* sizeSection() const { return m_sizeSection; }
    QLineEdit* sizeField() const { return m_size; }
    SegmentedPicker* sizeUnitPicker() const { return m_unit; }
    NumericStepperField* numberOfFilesField() const { return m_files; }
    OutputFolderPickerView* outputFolder() const { return m_folder; }
    // The texts that say which setting kept Generate from running, and what it takes; hidden while it is
    // fine.
    QLabel* dimensionsProblem() const { return m_dimensionsProblem; }
    QLabel* rowsProblem() const;
    QLabel* sizeProblem() const { return m_sizeProblem; }
    QLabel* numberOfFilesProblem() const;

private:
    QWidget* buildImageSection();
    QWidget* buildDocumentSection();
    void updateFromModel();
    void updateSchemaPicker();
    void updateProblems();

    DummyFileViewModel& m_model;
    std::function<void()> m_chooseOutputFolder;
    QComboBox* m_fileType = nullptr;
    QWidget* m_imageSection = nullptr;
    QWidget* m_documentSection = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    SegmentedPicker* m_imageFormat = nullptr;
    ColourWell* m_colour = nullptr;
    QComboBox* m_documentFormat = nullptr;
    QWidget* m_rowsSection = nullptr;
    NumericStepperField* m_rows = nullptr;
    QComboBox* m_schema = nullptr;
    QToolButton* m_schemaButton = nullptr;
    QWidget* m_sizeSection = nullptr;
    QLineEdit* m_size = nullptr;
    SegmentedPicker* m_unit = nullptr;
    NumericStepperField* m_files = nullptr;
    OutputFolderPickerView* m_folder = nullptr;
    QLabel* m_dimensionsProblem = nullptr;
    QLabel* m_sizeProblem = nullptr;
    QPointer<DocumentSchemaConfigSheet> m_sheet;
};

} // namespace kv
