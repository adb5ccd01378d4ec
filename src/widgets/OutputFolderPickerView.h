// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace kv {

class ElidedLabel;
class TintedBox;

// The output-folder section of a settings panel: where results go (the chosen folder, the default folder, or a
// note that results replace their inputs), a button to choose a folder and one to go back to the default.
// It keeps no state: the panel hands it its fields again whenever they change, and it reports only through
// the two callbacks.
class OutputFolderPickerView : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        std::optional<QString> outputFolder; // absolute folder path; none means the default folder
        std::function<void()> onSelectFolder;
        std::function<void()> onClearFolder;
        std::optional<bool> replaceOriginal; // only true counts
        bool isDisabled = false;
    };

    explicit OutputFolderPickerView(Fields fields, QWidget* parent = nullptr);

    void setFields(Fields fields);

private:
    void apply();

    Fields m_fields;
    QWidget* m_replaceNote = nullptr;
    QWidget* m_folderRow = nullptr;
    TintedBox* m_folderBox = nullptr;
    QLabel* m_folderIcon = nullptr;
    ElidedLabel* m_folderName = nullptr;
    QLabel* m_defaultText = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QToolButton* m_clearButton = nullptr;
};

} // namespace kv
