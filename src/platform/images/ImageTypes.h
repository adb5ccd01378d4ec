// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace kv::types {

// Content type identifiers, the system's own texts.
inline const QString png = QStringLiteral("public.png");
// The identifiers are compared as exact strings, so their spelling and case must match what the
// system reports. Being inline, each constant is a single object shared by every file that
// includes this header.
inline const QString jpeg = QStringLiteral("public.jpeg");
inline const QString heic = QStringLiteral("public.heic");
inline const QString heif = QStringLiteral("public.heif");
inline const QString webp = QStringLiteral("org.webmproject.webp");
inline const QString tiff = QStringLiteral("public.tiff");
inline const QString bmp = QStringLiteral("com.microsoft.bmp");
inline const QString ico = QStringLiteral("com.microsoft.ico");
inline const QString svg = QStringLiteral("public.svg-image");
inline const QString gif = QStringLiteral("com.compuserve.gif");

} // namespace kv::types
