// SPDX-License-Identifier: MIT
#include "app/KestrovaneApp.h"

#include "app/AboutView.h"
#include "app/MainWindow.h"
#include "app/Sidebar.h"
#include "app/WorkflowModels.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "rename/BatchRenameViewModel.h"
#include "widgets/FileRevealer.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ImageResizeViewModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace kv {

KestrovaneApp::KestrovaneApp(std::unique_ptr<Preferences> preferences, std::unique_ptr<FileRevealer> revealer,
                             ScreenFactory screens, SelectionMemory::Clock clock)
    : m_preferences(std::move(preferences)), m_revealer(std::move(revealer)), m_screens(std::move(screens)),
      m_clock(std::move(clock)) {
    // The callback captures this object, so the destructor removes it before anything else is torn
    // down.
    m_preferences->setListNotice([this](const QString& key, const QString& message) { tellAboutList(key, message); });
    registerWorkflowModels(m_models, *m_preferences);
}

KestrovaneApp::~KestrovaneApp() {
    // Notices and windows are held by QPointer, so any already closed and deleted by Qt is null
    // here, and deleting null does nothing.
    m_preferences->setListNotice({});
    for (const QPointer<QWidget>& notice : std::as_const(m_listNotices))
        delete notice.data();
    // Windows hold references into this object; they go first.
    for (const QPointer<MainWindow>& window : std::as_const(m_windows))
        delete window.data();
    if (QWidget* about = m_about.window())
        delete about;
}

MainWindow* KestrovaneApp::newWindow() {
    // Every window gets the same models, preferences and revealer, and its menu commands call back
    // into this object, so a window's New and About act for the whole process.
    const ScreenContext context{m_models, *m_preferences, *m_revealer};
    auto* window = new MainWindow(context, m_screens, m_clock,
                                  {[this] { newWindow(); }, [this] { showAbout(); }});
    // Closed windows leave null entries; dropping them first makes the count below mean open
    // windows only.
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
    // A fresh view is made on each call and handed over.
    m_about.show(new AboutView, L("about_window_title"), false, AboutView::kWidth, AboutView::kHeight);
}

namespace {

// The tool whose list is stored under `key`, named as the sidebar names it.
QString toolOfList(const QString& key) {
    // The image tools' keys are Latin-1 C strings and are converted; the other two are QStrings
    // already. A key matching none of them gets the application's display name as the box's title.
    const std::pair<QString, SidebarItem> tools[] = {
        {QString::fromLatin1(ImageCompressViewModel::filesListKey), SidebarItem::ImageCompress},
        {QString::fromLatin1(ImageConverterViewModel::filesListKey), SidebarItem::ImageConverter},
        {QString::fromLatin1(ImageResizeViewModel::filesListKey), SidebarItem::ImageResize},
        {BatchRenameViewModel::filesListKey, SidebarItem::BatchRename},
        {DummyFileViewModel::filesListKey, SidebarItem::DummyFileGenerator},
    };
    for (const auto& [listKey, item] : tools) {
        if (listKey == key)
            return title(item);
    }
    return QGuiApplication::applicationDisplayName();
}

} // namespace

void KestrovaneApp::tellAboutList(const QString& key, const QString& message) {
    // A list is read while its tool's screen is being made: the message follows once the window is up.
    QMetaObject::invokeMethod(
        this,
        [this, key, message] {
            // The box sits beside the active window, else the window opened last; with neither it
            // has no parent.
            QWidget* parent = QApplication::activeWindow();
            if (!parent && !windows().isEmpty())
                parent = windows().constLast();
            auto* box = new QMessageBox(QMessageBox::Warning, toolOfList(key), message, QMessageBox::Ok, parent);
            // Deleted on close, the box's QPointer turns null, and the next notice prunes it from
            // the list.
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            m_listNotices.removeAll(nullptr);
            m_listNotices.append(box);
            box->show();
        },
        Qt::QueuedConnection);
}

// Only notices not yet closed.
QList<QWidget*> KestrovaneApp::listNotices() const {
    QList<QWidget*> open;
    for (const QPointer<QWidget>& notice : m_listNotices)
        if (notice)
            open.append(notice);
    return open;
}

// Only windows not yet closed.
QList<MainWindow*> KestrovaneApp::windows() const {
    QList<MainWindow*> open;
    for (const QPointer<MainWindow>& window : m_windows)
        if (window)
            open.append(window);
    return open;
}

} // namespace kv
