// SPDX-License-Identifier: MIT
#include "engine/ResizeTypes.h"
#include "platform/Localization.h"

#include <QSet>

#include <gtest/gtest.h>

using kv::ImageSize;
using kv::ResizePreset;

namespace {

// A Row mirrors one ImageSize that presetSizes should produce, together with the preset it came
// from. A nullptr folder stands for an absent folder.
struct Row {
    ResizePreset preset;
    const char* name;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<double> scale;
    const char* folder;
};

// none is shorthand for an absent width, height or scale in the table below.
constexpr auto none = std::nullopt;

// The rows follow the order of allResizePresets, and within each preset the order presetSizes
// returns. App icons give both sides, image sets and web presets give only a scale, and Android
// drawables give neither, only a folder.
const Row expectedRows[] = {
    {ResizePreset::IosAppIcon, "AppIcon-20pt@2x", 40, 40, none, nullptr},
    {ResizePreset::IosAppIcon, "AppIcon-20pt@3x", 60, 60, none, nullptr},
    {ResizePreset::IosAppIcon, "AppIcon-29pt@2x", 58, 58, none, nullptr},
    {ResizePreset::IosAppIcon, "AppIcon-29pt@3x", 87, 87, none, nullptr},
    {ResizePreset::IosAppIcon, "AppIcon-40pt@2x", 80, 80, none, nullptr},
    {ResizePreset::IosAppIcon, "AppIcon-40pt@3x", 120, 120, none, nullptr},
    {ResizePreset::IosAppIcon, "AppIcon-60pt@2x", 120, 120, none, nullptr},
    {ResizePreset::IosAppIcon, "AppIcon-60pt@3x", 180, 180, none, nullptr},
    {ResizePreset::IosAppIcon, "AppIcon-1024pt", 1024, 1024, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-16pt", 16, 16, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-16pt@2x", 32, 32, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-32pt", 32, 32, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-32pt@2x", 64, 64, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-128pt", 128, 128, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-128pt@2x", 256, 256, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-256pt", 256, 256, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-256pt@2x", 512, 512, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-512pt", 512, 512, none, nullptr},
    {ResizePreset::MacosAppIcon, "MacIcon-512pt@2x", 1024, 1024, none, nullptr},
    {ResizePreset::AndroidAppIcon, "mdpi", 48, 48, none, "mipmap-mdpi"},
    {ResizePreset::AndroidAppIcon, "hdpi", 72, 72, none, "mipmap-hdpi"},
    {ResizePreset::AndroidAppIcon, "xhdpi", 96, 96, none, "mipmap-xhdpi"},
    {ResizePreset::AndroidAppIcon, "xxhdpi", 144, 144, none, "mipmap-xxhdpi"},
    {ResizePreset::AndroidAppIcon, "xxxhdpi", 192, 192, none, "mipmap-xxxhdpi"},
    {ResizePreset::IosImageSet, "@1x", none, none, 1.0, nullptr},
    {ResizePreset::IosImageSet, "@2x", none, none, 2.0, nullptr},
    {ResizePreset::IosImageSet, "@3x", none, none, 3.0, nullptr},
    {ResizePreset::AndroidDrawable, "mdpi", none, none, none, "drawable-mdpi"},
    {ResizePreset::AndroidDrawable, "hdpi", none, none, none, "drawable-hdpi"},
    {ResizePreset::AndroidDrawable, "xhdpi", none, none, none, "drawable-xhdpi"},
    {ResizePreset::AndroidDrawable, "xxhdpi", none, none, none, "drawable-xxhdpi"},
    {ResizePreset::AndroidDrawable, "xxxhdpi", none, none, none, "drawable-xxxhdpi"},
    {ResizePreset::WebResponsive, "1x", none, none, 1.0, nullptr},
    {ResizePreset::WebResponsive, "2x", none, none, 2.0, nullptr},
    {ResizePreset::WebResponsive, "3x", none, none, 3.0, nullptr},
};

} // namespace

// Flattens every preset's sizes into one list and checks them row by row against the table. It
// also requires a non-null id on each row and no duplicate ids, and Custom must yield no sizes.
TEST(ResizePreset, SizeTablesHoldEveryRowInOrder) {
    QList<ImageSize> actual;
    QList<ResizePreset> presetOfRow;
    for (ResizePreset preset : kv::allResizePresets) {
        for (const ImageSize& size : kv::presetSizes(preset)) {
            actual.append(size);
            presetOfRow.append(preset);
        }
    }
    // ASSERT rather than EXPECT, because the loop indexes expectedRows by the actual count and
    // would read past the table on a mismatch.
    ASSERT_EQ(actual.size(), qsizetype(std::size(expectedRows)));
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const Row& row = expectedRows[i];
        const ImageSize& size = actual[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(presetOfRow[i], row.preset);
        EXPECT_EQ(size.name, QString::fromLatin1(row.name));
        EXPECT_EQ(size.width, row.width);
        EXPECT_EQ(size.height, row.height);
        EXPECT_EQ(size.scale, row.scale);
        // The raw folder text becomes an optional QString, so that a nullptr row compares against
        // an absent folder rather than an empty string.
        EXPECT_EQ(size.folder, row.folder ? std::optional<QString>(QString::fromLatin1(row.folder)) : std::nullopt);
        EXPECT_FALSE(size.id.isNull());
        ids.insert(size.id);
    }
    // The set only matches the row count when no id repeats.
    EXPECT_EQ(ids.size(), actual.size()) << "every row has its own id";
    EXPECT_TRUE(kv::presetSizes(ResizePreset::Custom).isEmpty());
}

// Two calls for the same preset must differ, and overwriting one id with the other must make the
// entries equal. This shows that equality takes the id into account and that each call draws new
// ids.
TEST(ResizePreset, EveryCallMakesFreshIdentities) {
    const QList<ImageSize> first = kv::presetSizes(ResizePreset::MacosAppIcon);
    const QList<ImageSize> second = kv::presetSizes(ResizePreset::MacosAppIcon);
    EXPECT_NE(first, second);
    ImageSize copy = second.first();
    copy.id = first.first().id;
    EXPECT_EQ(copy, first.first()); // only the id told them apart
    // The hash is expected to follow the id as well, so entries that differ only by id hash
    // differently here.
    EXPECT_NE(qHash(second.first()), qHash(first.first()));
}

// The lookup takes only the exact raw text. Upper case, dashes, empty text and surrounding spaces
// all yield no preset.
TEST(ResizePreset, RawValuesAreExact) {
    EXPECT_EQ(kv::resizePresetFromRawValue("android_drawable"), ResizePreset::AndroidDrawable);
    for (const char* raw : {"IOS_APP_ICON", "ios-app-icon", "", " custom", "custom "})
        EXPECT_EQ(kv::resizePresetFromRawValue(raw), std::nullopt) << raw;
    // Each mode's display name must differ from its lookup key, which shows that a translation was
    // found rather than the key echoed back.
    for (auto mode : kv::allResizeModes)
        EXPECT_NE(kv::displayName(mode), kv::displayNameKey(mode)) << "no English text for the mode";
}

TEST(ImageSize, DisplaySize) {
    // Confirms the auto text is really translated, so the expected strings below hold real text
    // rather than the bare key.
    const QString autoText = kv::L("resize_dimension_auto");
    ASSERT_NE(autoText, QString("resize_dimension_auto"));
    auto make = [](std::optional<std::int64_t> w, std::optional<std::int64_t> h, std::optional<double> s) {
        ImageSize size;
        size.width = w;
        size.height = h;
        size.scale = s;
        return size;
    };
    // Given sides win over a scale. A missing side shows the auto text in its place, and with
    // neither side the display is an em dash, even when a scale is set.
    const struct {
        ImageSize size;
        QString text;
    } cases[] = {
        {make(40, 40, none), QString::fromUtf8("40×40")},
        {make(1024, 512, 2.0), QString::fromUtf8("1024×512")},
        {make(300, none, none), QString::fromUtf8("300×") + autoText},
        {make(none, 200, none), autoText + QString::fromUtf8("×200")},
        {make(none, none, 2.0), QString::fromUtf8("—")},
        {make(none, none, none), QString::fromUtf8("—")},
    };
    // Each case compares displaySize directly with its expected text.
    for (const auto& c : cases)
        EXPECT_EQ(c.size.displaySize(), c.text);
}
