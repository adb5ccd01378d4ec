// SPDX-License-Identifier: MIT
#include "widgets/FileRevealer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kv {
namespace {

void openFolder(const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

} // namespace

DesktopFileRevealer::DesktopFileRevealer(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool DesktopFileRevealer::reveal(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!file.exists()) {
        // The file is gone; its folder is the next best thing to show.
        if (!QFileInfo(folder).isDir())
            return false;
        openFolder(folder);
        return true;
    }
    if (!m_bus.isConnected()) {
        openFolder(folder);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString()} << QString();
    // Asynchronous, so a file manager that is slow to start never freezes the window.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* w) {
        if (QDBusPendingReply<>(*w).isError())
            openFolder(folder);
        w->deleteLater();
    });
    return true;
}

} // namespace kv
