// SPDX-License-Identifier: MIT
#include "widgets/FileRevealer.h"

#include "platform/Localization.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace kv {
namespace {

// Opens the folder with the desktop's launcher; tells `onFailure` when there is none that takes it.
void openFolder(const QString& folder, const DesktopFileRevealer::FailureHandler& onFailure) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && onFailure)
        onFailure(folder);
}

} // namespace

DesktopFileRevealer::DesktopFileRevealer(QDBusConnection bus, FailureHandler onFailure)
    : m_bus(std::move(bus)), m_onFailure(std::move(onFailure)) {}

QWidget* DesktopFileRevealer::showFailure(const QString& folder, QWidget* window) {
    auto* box = new QMessageBox(QMessageBox::Warning, L("reveal_failed_title"),
                                L("reveal_failed_message").arg(QDir::toNativeSeparators(folder)), QMessageBox::Ok,
                                window);
    box->setObjectName(QStringLiteral("revealFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing waits for the message to be read: it holds up its own window only.
    box->setWindowModality(window ? Qt::WindowModal : Qt::NonModal);
    box->show();
    return box;
}

bool DesktopFileRevealer::reveal(const QString& path) {
    // The message, should the folder not open, goes to the window the reveal was asked from; the answer from
    // the bus may come after another window has become the active one.
    FailureHandler onFailure = m_onFailure;
    if (!onFailure)
        onFailure = [asker = QPointer<QWidget>(QApplication::activeWindow())](const QString& folder) {
            showFailure(folder, asker);
        };
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!file.exists()) {
        // The file is gone; its folder is the next best thing to show.
        if (!QFileInfo(folder).isDir())
            return false;
        openFolder(folder, onFailure);
        return true;
    }
    if (!m_bus.isConnected()) {
        openFolder(folder, onFailure);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    // Asynchronous, so a file manager that is slow to start never freezes the window. The watcher frees itself
    // with the answer; one still waiting when the application ends goes with it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, onFailure](QDBusPendingCallWatcher* w) {
        if (QDBusPendingReply<>(*w).isError())
            openFolder(folder, onFailure);
        w->deleteLater();
    });
    return true;
}

} // namespace kv
