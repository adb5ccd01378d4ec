// SPDX-License-Identifier: MIT
#pragma once

#include "platform/images/SvgRenderBudget.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <optional>

namespace kv::images {

// SVG documents held in memory, read by librsvg without a base location: whatever the drawing refers to
// outside itself (other files, network addresses) is never loaded; "data:" addresses still work.

// The drawing's width and height (CSS pixels, one per point): its absolute width and height, else its
// viewBox, else 0 x 0. Nothing when the bytes are no SVG librsvg can read.
std::optional<QSizeF> svgNaturalSize(const QByteArray& document);

// The whole drawing fitted into `pixels` (centred, aspect ratio kept) on a transparent background, as
// QImage::Format_ARGB32_Premultiplied. Nothing when it cannot be read or rendered, the size is over the
// decode limits, or the job's render budget allows no more renders (the time is charged to it); without a
// budget, the render has one of its own.
std::optional<QImage> renderSvg(const QByteArray& document, QSize pixels, SvgRenderBudget* budget = nullptr);

} // namespace kv::images
