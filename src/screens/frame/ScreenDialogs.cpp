// SPDX-License-Identifier: MIT
#include "screens/frame/ScreenDialogs.h"

#include "widgets/Appearance.h"
#include "widgets/SymbolIcons.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace kv {

QStringList DesktopScreenDialogs::chooseFiles(QWidget* parent, const QString& title, const QStringList& nameFilters) {
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        // The label says enough; the long pattern lists stay out of sight.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    }
    dialog.setDirectory(m_lastFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                               : m_lastFolder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    m_lastFolder = dialog.directory().absolutePath();
    return dialog.selectedFiles();
}

std::optional<QString> DesktopScreenDialogs::chooseFolder(QWidget* parent, const QString& title,
                                                          const QString& acceptLabel) {
    return chooseFolderFrom(parent, title, acceptLabel, QString());
}

std::optional<QString> DesktopScreenDialogs::chooseFolderFrom(QWidget* parent, const QString& title,
                                                              const QString& acceptLabel, const QString& startFolder) {
    QFileDialog dialog(parent, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool DesktopScreenDialogs::confirm(QWidget* parent, const Confirmation& confirmation) {
    QMessageBox box(parent);
    const int side = 48;
    box.setIconPixmap(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill"), colors::orange())
                          .pixmap(QSize(side, side), box.devicePixelRatioF()));
    box.setWindowTitle(confirmation.title);
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<b>%1</b>").arg(confirmation.title.toHtmlEscaped()));
    box.setInformativeText(confirmation.message);
    // Room for the message on a line or two instead of a narrow column.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 320px; }"));
    QPushButton* destructive = box.addButton(confirmation.destructiveButton, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(confirmation.cancelButton, QMessageBox::RejectRole);
    // Enter must not destroy anything by accident.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == destructive;
}

} // namespace kv
