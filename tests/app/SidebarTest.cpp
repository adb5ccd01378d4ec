// SPDX-License-Identifier: MIT
#include "app/Sidebar.h"
#include "widgets/SymbolIcons.h"

#include <gtest/gtest.h>

namespace {

using kv::SidebarItem;
using kv::SidebarSection;

// The table must list as many tools as allSidebarItems returns, so a tool that is listed there but
// missing here fails the ASSERT before any per-tool check runs.
TEST(Sidebar, ToolsHaveTheirTextsSymbolsAndSections) {
    struct Case {
        SidebarItem item;
        const char* raw;
        const char* title;
        const char* symbol;
    };
    const Case cases[] = {
        {SidebarItem::ImageCompress, "image_compress", "Image Compress", "doc.zipper"},
        {SidebarItem::ImageConverter, "image_converter", "Image Converter", "arrow.triangle.2.circlepath"},
        {SidebarItem::BatchRename, "batch_rename", "Batch Rename", "textformat"},
        {SidebarItem::ImageResize, "image_resize", "Image Resize", "square.resize"},
        {SidebarItem::DummyFileGenerator, "dummy_file_generator", "Dummy File Generator", "doc.badge.plus"},
    };
    ASSERT_EQ(kv::allSidebarItems().size(), std::size(cases));
    for (const Case& c : cases) {
        EXPECT_EQ(kv::rawValue(c.item), QString::fromLatin1(c.raw));
        // The raw key must round-trip: rawValue of an item, read back through
        // sidebarItemFromRawValue, gives the same item.
        EXPECT_EQ(kv::sidebarItemFromRawValue(QString::fromLatin1(c.raw)), c.item);
        EXPECT_EQ(kv::title(c.item), QString::fromLatin1(c.title));
        EXPECT_EQ(kv::symbolName(c.item), QString::fromLatin1(c.symbol));
        // The symbol must be one SymbolIcons can draw; the streamed name shows which one is
        // missing.
        EXPECT_TRUE(kv::SymbolIcons::contains(kv::symbolName(c.item))) << c.symbol;
        // A subtitle that starts with "sidebar_subtitle" counts as a key with no English text
        // behind it.
        EXPECT_FALSE(kv::subtitle(c.item).startsWith(QLatin1String("sidebar_subtitle"))) << "has an English text";
    }
    // Raw keys match case-sensitively: the upper-case form of a valid key yields no item.
    EXPECT_EQ(kv::sidebarItemFromRawValue(QStringLiteral("IMAGE_COMPRESS")), std::nullopt);

    // Sections keep their own order, which need not follow the table above: in File Management,
    // Dummy File Generator comes before Batch Rename.
    EXPECT_EQ(kv::items(SidebarSection::ImageProcessing),
              (QList<SidebarItem>{SidebarItem::ImageCompress, SidebarItem::ImageConverter, SidebarItem::ImageResize}));
    EXPECT_EQ(kv::items(SidebarSection::FileManagement),
              (QList<SidebarItem>{SidebarItem::DummyFileGenerator, SidebarItem::BatchRename}));
    EXPECT_EQ(kv::title(SidebarSection::ImageProcessing), QStringLiteral("Image Processing"));
    EXPECT_EQ(kv::title(SidebarSection::FileManagement), QStringLiteral("File Management"));
}

} // namespace
