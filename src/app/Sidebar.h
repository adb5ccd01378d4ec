// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The five tools, in their declaration order (which is not the sidebar's top-to-bottom order).
enum class SidebarItem { ImageCompress, ImageConverter, BatchRename, ImageResize, DummyFileGenerator };

enum class SidebarSection { ImageProcessing, FileManagement };

// Every tool, in declaration order.
QList<SidebarItem> allSidebarItems();
// The stored form and the title's text key ("image_compress", ...).
QString rawValue(SidebarItem item);
// The tool whose stored form is exactly this text (letter case counts), or none.
std::optional<SidebarItem> sidebarItemFromRawValue(const QString& raw);
QString title(SidebarItem item);
QString subtitle(SidebarItem item);
QString symbolName(SidebarItem item);
QColor colour(SidebarItem item);

QList<SidebarSection> allSidebarSections();
QString title(SidebarSection section);
QList<SidebarItem> items(SidebarSection section);
// The tools from the top of the sidebar to its bottom; Ctrl+1 to Ctrl+5 follow this order.
QList<SidebarItem> sidebarOrder();

} // namespace kv
