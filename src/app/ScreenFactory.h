// SPDX-License-Identifier: MIT
#pragma once

#include "app/Sidebar.h"
#include "widgets/ScreenContext.h"

#include <functional>
#include <map>

class QWidget;

namespace kv {

// Makes the screen of a tool each time the tool is selected. The standard factory has a screen for every tool;
// a tool missing from a factory (one put together for a test) gets a blank one.
class ScreenFactory {
public:
    using Maker = std::function<QWidget*(const ScreenContext& context, QWidget* parent)>;

    // The application's tools and their screens.
    static ScreenFactory standard();

    void add(SidebarItem item, Maker maker);
    bool hasScreen(SidebarItem item) const;
    QWidget* create(SidebarItem item, const ScreenContext& context, QWidget* parent) const;

private:
    std::map<SidebarItem, Maker> m_makers;
};

} // namespace kv
