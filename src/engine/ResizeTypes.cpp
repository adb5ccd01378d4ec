// SPDX-License-Identifier: MIT
#include "engine/ResizeTypes.h"

namespace kv {

QString rawValue(ResizeMode mode) {
    switch (mode) {
    case ResizeMode::Fit: return QStringLiteral("fit");
    case ResizeMode::Fill: return QStringLiteral("fill");
    case ResizeMode::Stretch: return QStringLiteral("stretch");
    }
    return {};
}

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

std::optional<ResizePreset> resizePresetFromRawValue(const QString& raw) {
    for (ResizePreset preset : allResizePresets) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
}

QString displayNameKey(ResizePreset preset) { return QStringLiteral("resize_preset_") + rawValue(preset); }

} // namespace kv
