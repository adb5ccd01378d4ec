// SPDX-License-Identifier: MIT
#pragma once

#include "app/Sidebar.h"

#include <QWidget>

namespace kv {

// What a tool shows while its screen is not part of the application: its title, symbol and purpose.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(SidebarItem item, QWidget* parent = nullptr);
    SidebarItem item() const { return m_item; }

private:
    SidebarItem m_item;
};

} // namespace kv
