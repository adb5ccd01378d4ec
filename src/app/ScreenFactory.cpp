// SPDX-License-Identifier: MIT
#include "app/ScreenFactory.h"

#include <QWidget>

namespace kv {

void ScreenFactory::add(SidebarItem item, Maker maker) { m_makers[item] = std::move(maker); }

bool ScreenFactory::hasScreen(SidebarItem item) const { return m_makers.count(item) != 0; }

QWidget* ScreenFactory::create(SidebarItem item, const ScreenContext& context, QWidget* parent) const {
    const auto found = m_makers.find(item);
    if (found != m_makers.end())
        if (QWidget* screen = found->second(context, parent))
            return screen;
    // Only a factory put together for a test lacks a tool; its screen is left blank.
    return new QWidget(parent);
}

} // namespace kv
