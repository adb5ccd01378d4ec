// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kv {

// Shows content in an auxiliary window of its own and keeps at most one such window open: showing new
// content closes the window shown before. The windows do not block the main window. Destroying the
// controller forgets its window without closing it; a window frees itself when it is closed.
class PreviewWindowController : public QObject {
    Q_OBJECT
public:
    // The minimum size of a resizable window.
    static constexpr int kMinimumWidth = 400;
    static constexpr int kMinimumHeight = 300;

    explicit PreviewWindowController(QObject* parent = nullptr);

    // Takes ownership of content. title is already localised; width and height are the content size.
    void show(QWidget* content, const QString& title, bool resizable, int width, int height);

    // The open window, or nullptr when none is open.
    QWidget* window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
};

} // namespace kv
