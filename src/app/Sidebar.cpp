// SPDX-License-Identifier: MIT
#include "app/Sidebar.h"

#include "platform/Localization.h"
#include "widgets/Appearance.h"

namespace kv {
namespace {

// One row of the tool table. The colour is a function pointer that colour() calls each time it is
// asked, rather than a stored QColor.
struct ItemInfo {
    SidebarItem item;
    const char* raw;
    const char* subtitleKey;
    const char* symbol;
    QColor (*colour)();
};

// The raw value doubles as the title's text key.
const ItemInfo kItems[] = {
    {SidebarItem::ImageCompress, QT_TRID_NOOP("image_compress"), QT_TRID_NOOP("sidebar_subtitle_compress"),
     "doc.zipper", colors::blue},
    {SidebarItem::ImageConverter, QT_TRID_NOOP("image_converter"), QT_TRID_NOOP("sidebar_subtitle_converter"),
     "arrow.triangle.2.circlepath", colors::green},
    {SidebarItem::BatchRename, QT_TRID_NOOP("batch_rename"), QT_TRID_NOOP("sidebar_subtitle_rename"), "textformat",
     colors::orange},
    {SidebarItem::ImageResize, QT_TRID_NOOP("image_resize"), QT_TRID_NOOP("sidebar_subtitle_resize"), "square.resize",
     colors::purple},
    {SidebarItem::DummyFileGenerator, QT_TRID_NOOP("dummy_file_generator"), QT_TRID_NOOP("sidebar_subtitle_dummy"),
     "doc.badge.plus", colors::teal},
};

// This is a linear search over the table. An item missing from the table falls back to the first
// entry, Image Compress, so callers always get a reference into kItems.
const ItemInfo& info(SidebarItem item) {
    for (const ItemInfo& candidate : kItems)
        if (candidate.item == item)
            return candidate;
    return kItems[0];
}

} // namespace

QList<SidebarItem> allSidebarItems() {
    QList<SidebarItem> all;
    for (const ItemInfo& item : kItems)
        all.append(item.item);
    return all;
}

QString rawValue(SidebarItem item) { return QString::fromLatin1(info(item).raw); }

// The raw text is compared exactly with each entry. Any text that matches none, such as
// "Image_Compress", gives nullopt, and restoreSelection turns that into the default tool.
std::optional<SidebarItem> sidebarItemFromRawValue(const QString& raw) {
    for (const ItemInfo& item : kItems)
        if (raw == QLatin1String(item.raw))
            return item.item;
    return std::nullopt;
}

// The raw value is passed to L as the title's text key.
QString title(SidebarItem item) { return L(info(item).raw); }
QString subtitle(SidebarItem item) { return L(info(item).subtitleKey); }
QString symbolName(SidebarItem item) { return QString::fromLatin1(info(item).symbol); }
QColor colour(SidebarItem item) { return info(item).colour(); }

QList<SidebarSection> allSidebarSections() { return {SidebarSection::ImageProcessing, SidebarSection::FileManagement}; }

// Every section other than ImageProcessing gets the file management title.
QString title(SidebarSection section) {
    return section == SidebarSection::ImageProcessing ? L(QT_TRID_NOOP("sidebar_section_image_processing"))
                                                      : L(QT_TRID_NOOP("sidebar_section_file_management"));
}

// Section membership and order are kept here, not in kItems. ImageResize is third under image
// processing though fourth in declaration, and DummyFileGenerator comes before BatchRename.
QList<SidebarItem> items(SidebarSection section) {
    if (section == SidebarSection::ImageProcessing)
        return {SidebarItem::ImageCompress, SidebarItem::ImageConverter, SidebarItem::ImageResize};
    return {SidebarItem::DummyFileGenerator, SidebarItem::BatchRename};
}

// The sections are joined in allSidebarSections order, giving Compress, Converter, Resize, Dummy,
// Rename.
QList<SidebarItem> sidebarOrder() {
    QList<SidebarItem> order;
    for (SidebarSection section : allSidebarSections())
        order += items(section);
    return order;
}

} // namespace kv
