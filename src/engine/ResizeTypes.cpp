// SPDX-License-Identifier: MIT
#include "engine/ResizeTypes.h"

#include "platform/Localization.h"

#include <QHash>

namespace kv {

// These are the lowercase keys that resizeModeFromRawValue maps back and displayNameKey builds on.
QString rawValue(ResizeMode mode) {
    switch (mode) {
    case ResizeMode::Fit: return QStringLiteral("fit");
    case ResizeMode::Fill: return QStringLiteral("fill");
    case ResizeMode::Stretch: return QStringLiteral("stretch");
    }
    // Empty only for a value outside the three enumerators.
    return {};
}

// This is a linear search over allResizeModes, so a mode left out of that array could never be
// read back. Unknown or differently cased text such as "Fit" gives nullopt.
std::optional<ResizeMode> resizeModeFromRawValue(const QString& raw) {
    for (ResizeMode mode : allResizeModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString rawValue(ResizePreset preset) {
    switch (preset) {
    case ResizePreset::IosAppIcon: return QStringLiteral("ios_app_icon");
    case ResizePreset::MacosAppIcon: return QStringLiteral("macos_app_icon");
    case ResizePreset::AndroidAppIcon: return QStringLiteral("android_app_icon");
    case ResizePreset::IosImageSet: return QStringLiteral("ios_image_set");
    case ResizePreset::AndroidDrawable: return QStringLiteral("android_drawable");
    case ResizePreset::WebResponsive: return QStringLiteral("web_responsive");
    case ResizePreset::Custom: return QStringLiteral("custom");
    }
    return {};
}

// For example, "ios_app_icon" gives IosAppIcon, while "iOS_app_icon" or an empty string gives
// nullopt.
std::optional<ResizePreset> resizePresetFromRawValue(const QString& raw) {
    for (ResizePreset preset : allResizePresets) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
}

// For example, IosAppIcon gives "resize_preset_ios_app_icon", the key that displayName hands to L.
QString displayNameKey(ResizePreset preset) {
    return QStringLiteral("resize_preset_") + rawValue(preset);
}
QString displayName(ResizePreset preset) {
    return L(displayNameKey(preset));
}

QString displayNameKey(ResizeMode mode) {
    return QStringLiteral("resize_mode_") + rawValue(mode);
}
QString displayName(ResizeMode mode) {
    return L(displayNameKey(mode));
}

namespace {

// Keeps the display keys visible to the text check.
[[maybe_unused]] constexpr const char* displayKeys[] = {
    QT_TRID_NOOP("resize_mode_fit"),
    QT_TRID_NOOP("resize_mode_fill"),
    QT_TRID_NOOP("resize_mode_stretch"),
};

// This makes a square size: both sides get `side` and scale stays absent. The folder is set only
// when one is passed. Each call gets a new id from the member's default initialiser.
ImageSize pixels(const char* name, std::int64_t side, const char* folder = nullptr) {
    ImageSize size;
    size.name = QString::fromLatin1(name);
    size.width = side;
    size.height = side;
    if (folder)
        size.folder = QString::fromLatin1(folder);
    return size;
}

// Only a scale is set, so both dimensions come from the source times `scale`.
ImageSize scaled(const char* name, double scale) {
    ImageSize size;
    size.name = QString::fromLatin1(name);
    size.scale = scale;
    return size;
}

// Neither dimensions nor scale are set, so the size follows the source. Only the folder it lands
// in differs.
ImageSize inFolder(const char* name, const char* folder) {
    ImageSize size;
    size.name = QString::fromLatin1(name);
    size.folder = QString::fromLatin1(folder);
    return size;
}

} // namespace

// In the names the point size times the factor gives the pixels: "AppIcon-60pt@3x" is 60 × 3 =
// 180, and "AppIcon-40pt@3x" is also 120, like "AppIcon-60pt@2x".
QList<ImageSize> presetSizes(ResizePreset preset) {
    switch (preset) {
    case ResizePreset::IosAppIcon:
        return {pixels("AppIcon-20pt@2x", 40),  pixels("AppIcon-20pt@3x", 60),  pixels("AppIcon-29pt@2x", 58),
                pixels("AppIcon-29pt@3x", 87),  pixels("AppIcon-40pt@2x", 80),  pixels("AppIcon-40pt@3x", 120),
                pixels("AppIcon-60pt@2x", 120), pixels("AppIcon-60pt@3x", 180), pixels("AppIcon-1024pt", 1024)};
    case ResizePreset::MacosAppIcon:
        return {pixels("MacIcon-16pt", 16),      pixels("MacIcon-16pt@2x", 32),   pixels("MacIcon-32pt", 32),
                pixels("MacIcon-32pt@2x", 64),   pixels("MacIcon-128pt", 128),    pixels("MacIcon-128pt@2x", 256),
                pixels("MacIcon-256pt", 256),    pixels("MacIcon-256pt@2x", 512), pixels("MacIcon-512pt", 512),
                pixels("MacIcon-512pt@2x", 1024)};
    case ResizePreset::AndroidAppIcon:
        return {pixels("mdpi", 48, "mipmap-mdpi"), pixels("hdpi", 72, "mipmap-hdpi"),
                pixels("xhdpi", 96, "mipmap-xhdpi"), pixels("xxhdpi", 144, "mipmap-xxhdpi"),
                pixels("xxxhdpi", 192, "mipmap-xxxhdpi")};
    case ResizePreset::IosImageSet: return {scaled("@1x", 1.0), scaled("@2x", 2.0), scaled("@3x", 3.0)};
    case ResizePreset::AndroidDrawable:
        return {inFolder("mdpi", "drawable-mdpi"), inFolder("hdpi", "drawable-hdpi"),
                inFolder("xhdpi", "drawable-xhdpi"), inFolder("xxhdpi", "drawable-xxhdpi"),
                inFolder("xxxhdpi", "drawable-xxxhdpi")};
    case ResizePreset::WebResponsive: return {scaled("1x", 1.0), scaled("2x", 2.0), scaled("3x", 3.0)};
    case ResizePreset::Custom: return {};
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Only width and height are consulted. A scale-only size such as "@2x" therefore shows the dash.
QString ImageSize::displaySize() const {
    // U+00D7 is the "×" sign, built once and reused by every call.
    static const QString times = QString(QChar(0x00D7));
    if (width && height)
        return QString::number(*width) + times + QString::number(*height);
    if (width)
        return QString::number(*width) + times + L(QT_TRID_NOOP("resize_dimension_auto"));
    if (height)
        return L(QT_TRID_NOOP("resize_dimension_auto")) + times + QString::number(*height);
    return QString(QChar(0x2014));
}

// Each optional is hashed as its value-or-placeholder together with its presence flag. So a
// missing width and a width of -1 hash differently. Every field that the defaulted operator==
// compares is included, so equal sizes hash equally.
size_t qHash(const ImageSize& size, size_t seed) noexcept {
    return qHashMulti(seed, size.id, size.name, size.width.value_or(-1), size.width.has_value(),
                      size.height.value_or(-1), size.height.has_value(), size.scale.value_or(0.0),
                      size.scale.has_value(), size.folder.value_or(QString()), size.folder.has_value());
}

} // namespace kv
