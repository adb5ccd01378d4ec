// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kv {

// The questions a file-list screen asks the user, behind one small interface so that tests can answer them.
class ScreenDialogs {
public:
    struct Confirmation {
        QString title;
        QString message;
        QString destructiveButton;
        QString cancelButton;
    };

    virtual ~ScreenDialogs() = default;

    // Files to add; an empty list when the user cancels. `nameFilters` as QFileDialog takes them; empty
    // for every kind of file.
    virtual QStringList chooseFiles(QWidget* parent, const QString& title, const QStringList& nameFilters) = 0;
    // One folder; nothing when the user cancels.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const QString& title, const QString& acceptLabel) = 0;
    // The same, opened at `startFolder` (the folder in use now). Dialogs that have no start place ask chooseFolder.
    virtual std::optional<QString> chooseFolderFrom(QWidget* parent, const QString& title, const QString& acceptLabel,
                                                    const QString& startFolder) {
        static_cast<void>(startFolder);
        return chooseFolder(parent, title, acceptLabel);
    }
    // True only when the user picks the destructive button.
    virtual bool confirm(QWidget* parent, const Confirmation& confirmation) = 0;
};

// The desktop's own dialogs.
class DesktopScreenDialogs final : public ScreenDialogs {
public:
    QStringList chooseFiles(QWidget* parent, const QString& title, const QStringList& nameFilters) override;
    std::optional<QString> chooseFolder(QWidget* parent, const QString& title, const QString& acceptLabel) override;
    std::optional<QString> chooseFolderFrom(QWidget* parent, const QString& title, const QString& acceptLabel,
                                            const QString& startFolder) override;
    bool confirm(QWidget* parent, const Confirmation& confirmation) override;

private:
    QString m_lastFolder; // the picker opens where the user last took files from
};

} // namespace kv
