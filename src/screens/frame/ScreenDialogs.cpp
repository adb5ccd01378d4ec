// SPDX-License-Identifier: MIT
#include "screens/frame/ScreenDialogs.h"

#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace kv {
namespace {

// Shows the dialog modal to its parent's window alone and returns at once; it frees itself once closed. The
// dialog belongs to its parent, so a parent that goes (its window closed from another window, say) takes the
// dialog and its pending answer with it.
void openModalToWindow(QDialog* dialog, const std::function<void(int result)>& finished) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, finished);
    dialog->open();
}

} // namespace

DesktopScreenDialogs::DesktopScreenDialogs() : m_lastFolder(std::make_shared<QString>()) {}

void DesktopScreenDialogs::chooseFiles(QWidget* parent, const QString& title, const QStringList& nameFilters,
                                       FilesChosen chosen) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!nameFilters.isEmpty()) {
        dialog->setNameFilters(nameFilters);
        // The label says enough; the long pattern lists stay out of sight.
        dialog->setOption(QFileDialog::HideNameFilterDetails, true);
    }
    dialog->setDirectory(m_lastFolder->isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                                 : *m_lastFolder);
    openModalToWindow(dialog, [dialog, lastFolder = m_lastFolder, chosen = std::move(chosen)](int result) {
        if (result != QDialog::Accepted) {
            chosen({});
            return;
        }
        *lastFolder = dialog->directory().absolutePath();
        chosen(dialog->selectedFiles());
    });
}

void DesktopScreenDialogs::chooseFolder(QWidget* parent, const QString& title, const QString& acceptLabel,
                                        FolderChosen chosen) {
    chooseFolderFrom(parent, title, acceptLabel, QString(), std::move(chosen));
}

void DesktopScreenDialogs::chooseFolderFrom(QWidget* parent, const QString& title, const QString& acceptLabel,
                                            const QString& startFolder, FolderChosen chosen) {
    auto* dialog = new QFileDialog(parent, title, startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    openModalToWindow(dialog, [dialog, chosen = std::move(chosen)](int result) {
        if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
            chosen(std::nullopt);
            return;
        }
        chosen(dialog->selectedFiles().constFirst());
    });
}

QWidget* DesktopScreenDialogs::confirm(QWidget* parent, const Confirmation& confirmation, Answered answered) {
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("confirmation"));
    const int side = 48;
    box->setIconPixmap(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill"), colors::orange())
                           .pixmap(QSize(side, side), box->devicePixelRatioF()));
    box->setWindowTitle(confirmation.title);
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<b>%1</b>").arg(confirmation.title.toHtmlEscaped()));
    box->setInformativeText(confirmation.message);
    // Room for the message on a line or two instead of a narrow column.
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 320px; }"));
    QPushButton* destructive = box->addButton(confirmation.destructiveButton, QMessageBox::DestructiveRole);
    destructive->setObjectName(QStringLiteral("confirmButton"));
    QPushButton* cancel = box->addButton(confirmation.cancelButton, QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter must not destroy anything by accident.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    openModalToWindow(box, [box, destructive, answered = std::move(answered)](int) {
        answered(box->clickedButton() == destructive);
    });
    return box;
}

} // namespace kv
