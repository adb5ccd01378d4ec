// SPDX-License-Identifier: MIT
#pragma once

#include "workflows/FileItem.h"

#include <QWidget>

namespace kv::renameui {
class WrappedNameLabel;
}

namespace kv {

class BatchRenameViewModel;

// One file's current name above the name it would get, marked when another listed file would get the same
// one. Reads the model once, when built: it shows the state at the moment it opened and changes nothing.
class RenamePreviewSheet : public QWidget {
    Q_OBJECT
public:
    RenamePreviewSheet(const FileItem& file, const BatchRenameViewModel& model, QWidget* parent = nullptr);

    renameui::WrappedNameLabel* currentName() const { return m_current; }
    renameui::WrappedNameLabel* newName() const { return m_new; }
    // nullptr unless the new name collides with another.
    QWidget* duplicateWarning() const { return m_warning; }
    // nullptr unless the new name cannot be used as it stands (its reason), or the file's last rename failed
    // (the failure's message).
    QWidget* nameProblem() const { return m_nameProblem; }
    QWidget* failureReason() const { return m_failure; }

private:
    renameui::WrappedNameLabel* m_current = nullptr;
    renameui::WrappedNameLabel* m_new = nullptr;
    QWidget* m_warning = nullptr;
    QWidget* m_nameProblem = nullptr;
    QWidget* m_failure = nullptr;
};

} // namespace kv
