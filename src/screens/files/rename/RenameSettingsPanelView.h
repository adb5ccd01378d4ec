// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/SettingsPanel.h"

#include "screens/files/rename/AutocompleteTextField.h"
#include "widgets/NumericStepperField.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>

#include <functional>

class QVBoxLayout;

namespace kv {

namespace renameui {
class WrappedNameLabel;
}

class BatchRenameViewModel;

// The Batch Rename settings: the naming pattern and that pattern's own fields, then the new name of the
// first listed file as an example and a warning when new names collide. Every control writes straight into
// the model, which stores it and recomputes the new names; the panel follows the model back.
class RenameSettingsPanelView : public SettingsPanelFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;

    // `onShowMetadata` opens the placeholder help (the template section's info button).
    RenameSettingsPanelView(BatchRenameViewModel& model, std::function<void()> onShowMetadata,
                            QWidget* parent = nullptr);

    // Whether the template field offers the image placeholders: with no files, or when a listed file is an
    // image.
    static bool offersImagePlaceholders(const BatchRenameViewModel& model);

    QComboBox* patternPicker() const { return m_pattern; }
    // The current section's controls; nullptr when the section has none of that kind.
    QWidget* section() const { return m_section; }
    QLineEdit* prefixField() const { return m_prefix; }
    QLineEdit* suffixField() const { return m_suffix; }
    QLineEdit* customTextField() const { return m_customText; }
    QComboBox* dateFormatPicker() const { return m_dateFormat; }
    NumericStepperField* startNumberField() const { return m_startNumber; }
    NumericStepperField* paddingField() const { return m_padding; }
    QWidget* includeIndexRow() const { return m_includeIndexRow; }
    QLabel* includeIndexValue() const { return m_includeIndexValue; }
    AutocompleteTextField* templateField() const { return m_template; }
    QWidget* loadingRow() const { return m_loadingRow; }
    renameui::WrappedNameLabel* example() const { return m_example; }
    QLabel* noFilesText() const { return m_noFiles; }
    // In place of the example while the start number or the padding is out of range.
    QLabel* noNamesText() const { return m_noNames; }
    QWidget* duplicateWarning() const { return m_warning; }
    // Why new names cannot be used as they stand (too long for the file system); hidden while all can.
    QLabel* nameProblem() const { return m_nameProblem; }

    // Moves the keyboard to the start number or padding field whose value keeps names from being made, with
    // its message in view. False when neither has a problem.
    bool focusNumberProblem();

private:
    void buildSection();
    QWidget* textField(const char* labelKey, const char* placeholderKey, QLineEdit*& field,
                       std::function<void(const QString&)> write, QWidget* parent);
    QWidget* dateFormatBlock(QWidget* parent);
    NumericStepperField* startNumberStepper(const QString& label, QWidget* parent);
    void updateFromModel();
    void updateExample();
    // Says beside the start number and padding fields what is wrong with them.
    void updateNumberProblems();

    BatchRenameViewModel& m_model;
    std::function<void()> m_onShowMetadata;
    QComboBox* m_pattern = nullptr;
    QVBoxLayout* m_sectionHost = nullptr;
    QWidget* m_section = nullptr;
    QPointer<QLineEdit> m_prefix;
    QPointer<QLineEdit> m_suffix;
    QPointer<QLineEdit> m_customText;
    QPointer<QComboBox> m_dateFormat;
    QPointer<NumericStepperField> m_startNumber;
    QPointer<NumericStepperField> m_padding;
    QList<QPointer<NumericStepperField>> m_numberFields; // every field over the start number or padding
    QPointer<QWidget> m_includeIndexRow;
    QPointer<QLabel> m_includeIndexValue;
    QPointer<AutocompleteTextField> m_template;
    QPointer<QWidget> m_loadingRow;
    renameui::WrappedNameLabel* m_example = nullptr;
    QLabel* m_noFiles = nullptr;
    QLabel* m_noNames = nullptr;
    QWidget* m_warning = nullptr;
    QLabel* m_nameProblem = nullptr;
};

} // namespace kv
