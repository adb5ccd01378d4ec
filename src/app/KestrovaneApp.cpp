// SPDX-License-Identifier: MIT
#include "app/KestrovaneApp.h"

#include "app/AboutView.h"
#include "app/MainWindow.h"
#include "app/WorkflowModels.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "widgets/FileRevealer.h"

#include <QGuiApplication>
#include <QScreen>

namespace kv {

KestrovaneApp::KestrovaneApp(std::unique_ptr<Preferences> preferences, std::unique_ptr<FileRevealer> revealer,
                             ScreenFactory screens, SelectionMemory::Clock clock)
    : m_preferences(std::move(preferences)), m_revealer(std::move(revealer)), m_screens(std::move(screens)),
      m_clock(std::move(clock)) {
    registerWorkflowModels(m_models, *m_preferences);
}

KestrovaneApp::~KestrovaneApp() {
    // Windows hold references into this object; they go first.
    for (const QPointer<MainWindow>& window : std::as_const(m_windows))
        delete window.data();
    if (QWidget* about = m_about.window())
        delete about;
}

MainWindow* KestrovaneApp::newWindow() {
    const ScreenContext context{m_models, *m_preferences, *m_revealer};
    auto* window = new MainWindow(context, m_screens, m_clock,
                                  {[this] { newWindow(); }, [this] { showAbout(); }});
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    // A new window steps a little from the active one, so it is visibly a second window.
    if (m_windows.size() > 1) {
        if (QWidget* previous = m_windows.at(m_windows.size() - 2))
            window->move(previous->pos() + QPoint(28, 28));
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
    window->show();
    return window;
}

void KestrovaneApp::showAbout() {
    m_about.show(new AboutView, L("about_window_title"), false, AboutView::kWidth, AboutView::kHeight);
}

QList<MainWindow*> KestrovaneApp::windows() const {
    QList<MainWindow*> open;
    for (const QPointer<MainWindow>& window : m_windows)
        if (window)
            open.append(window);
    return open;
}

} // namespace kv
