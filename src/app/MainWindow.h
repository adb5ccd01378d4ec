// SPDX-License-Identifier: MIT
#pragma once

#include "app/SelectionMemory.h"
#include "app/Sidebar.h"
#include "widgets/ScreenContext.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

namespace kv {

class ScreenFactory;
class SidebarView;

// One main window: the tool sidebar beside the selected tool's screen. Each window has its own selection and
// screen; all windows share the remembered selection, so a new window opens on the tool chosen last.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Application-wide commands the window's menus offer.
    struct Commands {
        std::function<void()> newWindow;
        std::function<void()> showAbout;
    };

    MainWindow(const ScreenContext& context, const ScreenFactory& screens, SelectionMemory::Clock clock,
               Commands commands, QWidget* parent = nullptr);

    SidebarItem selectedItem() const { return m_selected; }
    // Selects the tool: shows its new screen and remembers the choice. Selecting the shown tool does nothing.
    void select(SidebarItem item);

    QWidget* currentScreen() const { return m_screen; }
    SidebarView* sidebar() const { return m_sidebar; }

protected:
    // Tab goes from the sidebar through the screen's toolbar, its list and its settings, and round again.
    bool focusNextPrevChild(bool next) override;

private:
    void buildMenus();
    void showScreen();

    ScreenContext m_context;
    const ScreenFactory& m_screens;
    SelectionMemory m_memory;
    Commands m_commands;
    SidebarItem m_selected = SidebarItem::ImageCompress;
    SidebarView* m_sidebar = nullptr;
    QWidget* m_detail = nullptr;
    QPointer<QWidget> m_screen;
};

} // namespace kv
