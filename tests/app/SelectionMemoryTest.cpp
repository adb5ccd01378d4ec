// SPDX-License-Identifier: MIT
#include "app/SelectionMemory.h"
#include "RecordingPreferences.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using kv::SelectionMemory;
using kv::SidebarItem;

// A fixed clock value for every memory made here, so the age checks never depend on the real time.
constexpr double kNow = 1'700'000'000.0;
// Seconds in seven days (7 × 86400). The cases show that an age of exactly this much still
// restores.
constexpr double kWeek = 604800.0;

TEST(SelectionMemory, RestoresTheToolChosenInTheLastWeek) {
    // One stored state: an absent optional leaves its key unset. writesCompressAndNow expects
    // exactly two writes, the default tool and kNow.
    struct Case {
        const char* what;
        std::optional<QString> storedItem;
        std::optional<double> storedTime;
        SidebarItem restored;
        bool writesCompressAndNow;
    };
    const QString resize = QStringLiteral("image_resize");
    // A NaN timestamp must count as stale, not as a time inside the week.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Boundaries: kNow - kWeek + 1 and kNow - kWeek restore the tool, while kNow - kWeek - 1 falls
    // back and rewrites. A time with no tool falls back without writing, and a time in the future
    // still restores. Tool names match only exactly, letter case included.
    const Case cases[] = {
        {"first launch: no keys", std::nullopt, std::nullopt, SidebarItem::ImageCompress, true},
        {"time without a tool", std::nullopt, kNow - 60, SidebarItem::ImageCompress, false},
        {"tool without a time", resize, std::nullopt, SidebarItem::ImageCompress, true},
        {"time 0", resize, 0.0, SidebarItem::ImageCompress, true},
        {"one second younger than a week", resize, kNow - kWeek + 1, SidebarItem::ImageResize, false},
        {"exactly a week", resize, kNow - kWeek, SidebarItem::ImageResize, false},
        {"one second older than a week", resize, kNow - kWeek - 1, SidebarItem::ImageCompress, true},
        {"a time in the future", resize, kNow + 86400 * 30, SidebarItem::ImageResize, false},
        {"an unknown tool", QStringLiteral("image_sharpen"), kNow - 60, SidebarItem::ImageCompress, true},
        {"the wrong letter case", QStringLiteral("Image_Resize"), kNow - 60, SidebarItem::ImageCompress, true},
        {"an empty tool", QString(), kNow - 60, SidebarItem::ImageCompress, true},
        {"a time that is no number", resize, nan, SidebarItem::ImageCompress, true},
        {"every tool by name", QStringLiteral("dummy_file_generator"), kNow - 60, SidebarItem::DummyFileGenerator,
         false},
        {"batch rename", QStringLiteral("batch_rename"), kNow - 60, SidebarItem::BatchRename, false},
        {"converter", QStringLiteral("image_converter"), kNow - 60, SidebarItem::ImageConverter, false},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, so writes from an earlier case never leak into the count.
        kv::test::RecordingPreferences prefs;
        // Seeding goes to store directly and bypasses the recording, so writes holds only what
        // restoreSelection itself does.
        if (c.storedItem)
            prefs.store.setString(QLatin1String(SelectionMemory::kItemKey), *c.storedItem);
        if (c.storedTime)
            prefs.store.setDouble(QLatin1String(SelectionMemory::kTimestampKey), *c.storedTime);
        SelectionMemory memory(prefs, [] { return kNow; });

        EXPECT_EQ(memory.restoreSelection(), c.restored) << c.what;
        if (c.writesCompressAndNow) {
            // The two writes are the item key and the timestamp key.
            EXPECT_EQ(prefs.writes.size(), 2) << c.what;
            EXPECT_EQ(prefs.stringValue(QLatin1String(SelectionMemory::kItemKey)), QStringLiteral("image_compress"))
                << c.what;
            EXPECT_EQ(prefs.doubleValue(QLatin1String(SelectionMemory::kTimestampKey)), kNow) << c.what;
        } else {
            // A tool restored from a valid selection is not stamped again, and the keys are left
            // as they were.
            EXPECT_TRUE(prefs.writes.isEmpty()) << c.what;
        }
    }
}

TEST(SelectionMemory, AStoredValueOfTheWrongTypeCountsAsAbsent) {
    kv::test::RecordingPreferences prefs;
    // setRaw puts an int under the item key and a string under the timestamp key, so the typed
    // getters see neither of them.
    prefs.store.setRaw(QLatin1String(SelectionMemory::kItemKey), 42);
    prefs.store.setRaw(QLatin1String(SelectionMemory::kTimestampKey), QStringLiteral("yesterday"));
    SelectionMemory memory(prefs, [] { return kNow; });
    EXPECT_TRUE(memory.shouldResetSelection());
    EXPECT_EQ(memory.restoreSelection(), SidebarItem::ImageCompress);
    // The fallback stamps the timestamp with kNow.
    EXPECT_EQ(prefs.doubleValue(QLatin1String(SelectionMemory::kTimestampKey)), kNow);
}

TEST(SelectionMemory, PersistStoresTheToolAndNow) {
    kv::test::RecordingPreferences prefs;
    double now = kNow;
    // The clock captures now by reference, so the test can move time forward after persisting.
    SelectionMemory memory(prefs, [&] { return now; });
    memory.persistSelection(SidebarItem::BatchRename);
    EXPECT_EQ(prefs.stringValue(QLatin1String(SelectionMemory::kItemKey)), QStringLiteral("batch_rename"));
    EXPECT_EQ(prefs.doubleValue(QLatin1String(SelectionMemory::kTimestampKey)), kNow);
    // A week and a second after persisting, the stored time is past the limit.
    now += kWeek + 1;
    EXPECT_TRUE(memory.shouldResetSelection());
}

} // namespace
