// SPDX-License-Identifier: MIT
#pragma once

#include "screens/frame/ScreenDialogs.h"

#include <optional>

namespace kv::test {

// Dialogs that never open and answer "no" at once: choosing files or a folder chooses nothing and every
// confirmation is declined, so a test driving a window never waits on a dialog nobody answers.
class SilentDialogs final : public ScreenDialogs {
public:
    void chooseFiles(QWidget*, const QString&, const QStringList&, FilesChosen chosen) override { chosen({}); }
    void chooseFolder(QWidget*, const QString&, const QString&, FolderChosen chosen) override { chosen(std::nullopt); }
    QWidget* confirm(QWidget*, const Confirmation&, Answered answered) override {
        answered(false);
        return nullptr;
    }
};

} // namespace kv::test
