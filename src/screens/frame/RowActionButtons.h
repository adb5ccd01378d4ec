// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/FileCells.h"

#include <functional>
#include <vector>

class QToolButton;

namespace kv {

// A row's actions as symbol-only buttons in a row, each enabled (or shown) by a rule on the row's entry.
// The compress and converter screens offer preview and reveal this way, the resize screen reveal alone.
class RowActionButtons : public RowActionsView {
    Q_OBJECT
public:
    struct Button {
        QString objectName;
        QString symbol;
        const char* helpKey = nullptr;
        std::function<bool(const FileItem&)> available; // none: always
        bool hideWhenUnavailable = false;               // hidden instead of disabled
        std::function<void(const FileItem&)> action; // gets the row's entry as it is now
    };

    RowActionButtons(const FileItem& file, std::vector<Button> buttons, QWidget* parent = nullptr);

    void setFile(const FileItem& file) override;
    const FileItem& file() const override { return m_file; }
    void addActionsTo(QMenu& menu) const override;
    QToolButton* button(const QString& objectName) const;
    // How wide a row of this many buttons is, margins included: what a column of them needs.
    static int widthFor(int buttons);

private:
    void apply();

    FileItem m_file;
    std::vector<Button> m_buttons;
    std::vector<QToolButton*> m_widgets;
};

} // namespace kv
