// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QString>

namespace kv {

// Shows a file to the user in the desktop's file manager.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // Returns false when there is nothing to show (neither the file nor its folder exists).
    virtual bool reveal(const QString& path) = 0;
};

// Asks the file manager over D-Bus to show the file selected; when no file manager answers there, opens the
// file's folder instead.
class DesktopFileRevealer final : public FileRevealer {
public:
    explicit DesktopFileRevealer(QDBusConnection bus = QDBusConnection::sessionBus());
    bool reveal(const QString& path) override;

private:
    QDBusConnection m_bus;
};

} // namespace kv
