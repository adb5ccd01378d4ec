// SPDX-License-Identifier: MIT
#pragma once

#include "engine/ImageFormat.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace kv {

// One output size of a resize set. Any combination of width, height and scale may be given; the missing
// values are derived from the source.
struct ImageSize {
    QUuid id = QUuid::createUuid();
    QString name;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<double> scale;
    std::optional<QString> folder;

    bool operator==(const ImageSize&) const = default;

    // The text of a size card: "40×40", "300×" + auto, auto + "×200", or "—" without dimensions.
    QString displaySize() const;
};

size_t qHash(const ImageSize& size, size_t seed = 0) noexcept;

enum class ResizeMode { Fit, Fill, Stretch };
inline constexpr std::array<ResizeMode, 3> allResizeModes{ResizeMode::Fit, ResizeMode::Fill, ResizeMode::Stretch};
QString rawValue(ResizeMode mode);
std::optional<ResizeMode> resizeModeFromRawValue(const QString& raw);
// "resize_mode_" followed by the raw value.
QString displayNameKey(ResizeMode mode);
QString displayName(ResizeMode mode);

enum class ResizePreset { IosAppIcon, MacosAppIcon, AndroidAppIcon, IosImageSet, AndroidDrawable, WebResponsive, Custom };
inline constexpr std::array<ResizePreset, 7> allResizePresets{
    ResizePreset::IosAppIcon,      ResizePreset::MacosAppIcon,  ResizePreset::AndroidAppIcon, ResizePreset::IosImageSet,
    ResizePreset::AndroidDrawable, ResizePreset::WebResponsive, ResizePreset::Custom};
QString rawValue(ResizePreset preset);
std::optional<ResizePreset> resizePresetFromRawValue(const QString& raw);
// "resize_preset_" followed by the raw value.
QString displayNameKey(ResizePreset preset);
QString displayName(ResizePreset preset);
// The preset's built-in sizes in table order, each with a fresh id; empty for Custom (the user's list).
QList<ImageSize> presetSizes(ResizePreset preset);

// A snapshot of the resize tool's settings for one job.
struct ResizeSettings {
    ResizePreset preset = ResizePreset::IosAppIcon;
    ImageFormat outputFormat = ImageFormat::Png;
    double quality = 90.0; // 0 to 100
    ResizeMode resizeMode = ResizeMode::Fit;
    std::optional<QColor> backgroundColor; // absent: transparent canvas
    std::optional<QString> outputFolder;   // absent: the default output folder
    QList<ImageSize> customSizes;
    std::optional<QString> previousOutput; // a file of this entry's earlier set, or the set's folder: reused
    // Told a set folder the job is about to create (claimed false), then the one it claimed, before anything is
    // written there (claimed true): the workflow notes them, so that a job killed half-way through making its set
    // finishes that set when it runs again, not a second one beside it.
    std::function<void(const QString& folder, bool claimed)> setFolderNote;
};

// What one resize job returns: the files this job wrote, first one shown as the entry's output.
struct ResizeResult {
    bool success = true;
    std::optional<QStringList> outputPaths;
    std::optional<QString> error;
};

} // namespace kv
