// SPDX-License-Identifier: MIT
#include "engine/FormatDetection.h"

#include "platform/ContentTypes.h"

#include <QFileInfo>

namespace kv {
namespace {

struct Row {
    QStringList identifiers;
    const char* name;
};

// Looked up in this order, exactly and case-sensitively.
const Row rows[] = {
    {{"public.png", "image/png"}, "PNG"},
    {{"public.jpeg", "image/jpeg"}, "JPEG"},
    {{"public.heic", "com.apple.heic"}, "HEIC"},
    {{"org.webmproject.webp", "public.webp"}, "WebP"},
    {{"public.tiff", "image/tiff"}, "TIFF"},
    {{"com.microsoft.bmp", "public.bmp"}, "BMP"},
    {{"public.svg", "public.svg-image", "com.adobe.svg", "image/svg+xml"}, "SVG"},
    {{"com.microsoft.ico", "public.ico"}, "ICO"},
};

} // namespace

QString detectFormat(const QString& path) {
    // The type a file's first bytes declare, as an image source reports it without decoding.
    const QString type = imageTypeOfFileContent(path);
    if (!type.isEmpty()) {
        for (const Row& row : rows) {
            if (row.identifiers.contains(type))
                return QString::fromLatin1(row.name);
        }
    }
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

} // namespace kv
