// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/SvgRenderBudget.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kv {

// Renders SVG files faithfully (librsvg). Files the SVG refers to outside itself are never loaded.
class SvgRasterizer {
public:
    // The drawing's natural size in points; nothing when the file is no SVG librsvg can read. A size with a
    // side of 0 or less means the drawing declares no usable size.
    static std::optional<QSizeF> naturalSize(const QString& path);
    // The whole drawing scaled into exactly `pixels` (callers keep the aspect ratio), on a transparent
    // background, as QImage::Format_ARGB32_Premultiplied; nothing when it cannot be rendered, or `budget` (the
    // renders of one job; one of its own when absent) allows no more.
    static std::optional<QImage> render(const QString& path, QSize pixels, SvgRenderBudget* budget = nullptr);
};

} // namespace kv
