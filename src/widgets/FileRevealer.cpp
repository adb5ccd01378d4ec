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
    : m_bus(std::move(bus)), m_onFailure(onFailure ? std::move(onFailure) : FailureHandler(&showFailure)) {}

void DesktopFileRevealer::showFailure(const QString& folder) {
    QMessageBox::warning(QApplication::activeWindow(), L("reveal_failed_title"),
                         L("reveal_failed_message").arg(QDir::toNativeSeparators(folder)));
}

bool DesktopFileRevealer::reveal(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!file.exists()) {
        // The file is gone; its folder is the next best thing to show.
        if (!QFileInfo(folder).isDir())
            return false;
        openFolder(folder, m_onFailure);
        return true;
    }
    if (!m_bus.isConnected()) {
        openFolder(folder, m_onFailure);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    // Asynchronous, so a file manager that is slow to start never freezes the window.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, onFailure = m_onFailure](QDBusPendingCallWatcher* w) {
        if (QDBusPendingReply<>(*w).isError())
            openFolder(folder, onFailure);
        w->deleteLater();
    });
    return true;
}

} // namespace kv
