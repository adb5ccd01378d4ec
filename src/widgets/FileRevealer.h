// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

class QWidget;

namespace kv {

// Shows a file to the user in the desktop's file manager.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    // Returns false when there is nothing to show (neither the file nor its folder exists).
    virtual bool reveal(const QString& path) = 0;
};

// Asks the file manager over D-Bus to show the file selected; when no file manager answers there, opens the
// file's folder instead. When nothing opens the folder either, `onFailure` is told the folder (later, when
// the D-Bus call had to be waited for); by default the user gets a message naming the folder, over the window
// that was active when the reveal was asked for.
class DesktopFileRevealer final : public FileRevealer {
public:
    using FailureHandler = std::function<void(const QString& folder)>;

    explicit DesktopFileRevealer(QDBusConnection bus = QDBusConnection::sessionBus(), FailureHandler onFailure = {});
    bool reveal(const QString& path) override;

    // The default failure handler: a warning saying which folder could not be shown, modal to `window` alone
    // (nullptr: to no window), so the application's other windows stay live. Returns the message, which frees
    // itself once closed.
    static QWidget* showFailure(const QString& folder, QWidget* window);

private:
    QDBusConnection m_bus;
    FailureHandler m_onFailure;
};

} // namespace kv
