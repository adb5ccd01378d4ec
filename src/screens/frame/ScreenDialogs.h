// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kv {

// The questions a file-list screen asks the user, behind one small interface so that tests can answer them.
//
// A question is modal to `parent`'s window only: the application's other windows stay live while it is open,
// and may change the lists it is about. So nothing waits for the answer: it is handed to the given function
// later (or at once), on the main thread, at most once, and never after `parent` is gone. A question closed
// without a choice (Escape, its window closing) answers as cancelled.
class ScreenDialogs {
public:
    struct Confirmation {
        QString title;
        QString message;
        QString destructiveButton;
        QString cancelButton;
    };

    using FilesChosen = std::function<void(const QStringList& files)>;
    using FolderChosen = std::function<void(const std::optional<QString>& folder)>;
    using Answered = std::function<void(bool confirmed)>;

    virtual ~ScreenDialogs() = default;

    // Files to add; an empty list when the user cancels. `nameFilters` as QFileDialog takes them; empty
    // for every kind of file.
    virtual void chooseFiles(QWidget* parent, const QString& title, const QStringList& nameFilters,
                             FilesChosen chosen) = 0;
    // One folder; nothing when the user cancels.
    virtual void chooseFolder(QWidget* parent, const QString& title, const QString& acceptLabel,
                              FolderChosen chosen) = 0;
    // The same, opened at `startFolder` (the folder in use now). Dialogs that have no start place ask chooseFolder.
    virtual void chooseFolderFrom(QWidget* parent, const QString& title, const QString& acceptLabel,
                                  const QString& startFolder, FolderChosen chosen) {
        static_cast<void>(startFolder);
        chooseFolder(parent, title, acceptLabel, std::move(chosen));
    }
    // Answers true only when the user picks the destructive button. Returns the open question, so that the caller
    // can withdraw it (close it, which answers as cancelled) once its subject has gone; nullptr when it was
    // answered at once.
    virtual QWidget* confirm(QWidget* parent, const Confirmation& confirmation, Answered answered) = 0;
};

// The desktop's own dialogs.
class DesktopScreenDialogs final : public ScreenDialogs {
public:
    DesktopScreenDialogs();

    void chooseFiles(QWidget* parent, const QString& title, const QStringList& nameFilters,
                     FilesChosen chosen) override;
    void chooseFolder(QWidget* parent, const QString& title, const QString& acceptLabel, FolderChosen chosen) override;
    void chooseFolderFrom(QWidget* parent, const QString& title, const QString& acceptLabel,
                          const QString& startFolder, FolderChosen chosen) override;
    QWidget* confirm(QWidget* parent, const Confirmation& confirmation, Answered answered) override;

private:
    // The picker opens where the user last took files from; shared with the pickers still open.
    std::shared_ptr<QString> m_lastFolder;
};

} // namespace kv
