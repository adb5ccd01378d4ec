// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kv {

// The eight formats the converter can write. The raw value ("PNG", "WebP", ...) is the format's stored,
// case-sensitive identity; converted files end in the raw value in lower case (".jpeg", ".tiff").
enum class ImageFormat { Png, Jpeg, Heic, WebP, Tiff, Bmp, Svg, Ico };

inline constexpr std::array<ImageFormat, 8> allImageFormats{ImageFormat::Png,  ImageFormat::Jpeg, ImageFormat::Heic,
                                                          ImageFormat::WebP, ImageFormat::Tiff, ImageFormat::Bmp,
                                                          ImageFormat::Svg,  ImageFormat::Ico};

QString rawValue(ImageFormat format);
// Exact, case-sensitive match of a raw value; nothing for any other text.
std::optional<ImageFormat> imageFormatFromRawValue(const QString& raw);
// The lower-cased raw value, without a dot.
QString fileExtension(ImageFormat format);
const char* displayNameKey(ImageFormat format);
QString displayName(ImageFormat format);
// The content type identifier an encoder is asked for ("public.png", "org.webmproject.webp", ...).
QString contentTypeIdentifier(ImageFormat format);

} // namespace kv
