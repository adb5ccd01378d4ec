// SPDX-License-Identifier: MIT
#include "engine/ImageFormat.h"

#include "platform/Localization.h"

namespace kv {
namespace {

struct FormatInfo {
    ImageFormat format;
    const char* raw;
    const char* displayKey;
    const char* contentType;
};

// Every format is known on this platform, so none falls back to the PNG type.
constexpr FormatInfo formatTable[] = {
    {ImageFormat::Png, "PNG", QT_TRID_NOOP("converter_format_png"), "public.png"},
    {ImageFormat::Jpeg, "JPEG", QT_TRID_NOOP("converter_format_jpeg"), "public.jpeg"},
    {ImageFormat::Heic, "HEIC", QT_TRID_NOOP("converter_format_heic"), "public.heic"},
    {ImageFormat::WebP, "WebP", QT_TRID_NOOP("converter_format_webp"), "org.webmproject.webp"},
    {ImageFormat::Tiff, "TIFF", QT_TRID_NOOP("converter_format_tiff"), "public.tiff"},
    {ImageFormat::Bmp, "BMP", QT_TRID_NOOP("converter_format_bmp"), "com.microsoft.bmp"},
    {ImageFormat::Svg, "SVG", QT_TRID_NOOP("converter_format_svg"), "public.svg-image"},
    {ImageFormat::Ico, "ICO", QT_TRID_NOOP("converter_format_ico"), "com.microsoft.ico"},
};

// Indexes the table by the enum's integer value, so the rows must stay in the enum's order, Png
// through Ico. A format added to the enum needs its row at the same position.
const FormatInfo& info(ImageFormat format) { return formatTable[static_cast<int>(format)]; }

} // namespace

QString rawValue(ImageFormat format) { return QString::fromLatin1(info(format).raw); }

// Walks all eight rows and compares exactly. "WebP" matches, while "webp" or "Jpeg" give nullopt.
std::optional<ImageFormat> imageFormatFromRawValue(const QString& raw) {
    for (const FormatInfo& entry : formatTable) {
        if (raw == QLatin1String(entry.raw))
            return entry.format;
    }
    return std::nullopt;
}

// For example, WebP gives "webp" and Jpeg gives "jpeg", never "jpg".
QString fileExtension(ImageFormat format) { return rawValue(format).toLower(); }
const char* displayNameKey(ImageFormat format) { return info(format).displayKey; }
// Translated at each call, whereas displayNameKey returns the untranslated id for callers that
// translate it themselves.
QString displayName(ImageFormat format) { return L(info(format).displayKey); }
QString contentTypeIdentifier(ImageFormat format) { return QString::fromLatin1(info(format).contentType); }

} // namespace kv
