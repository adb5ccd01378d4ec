// SPDX-License-Identifier: MIT
#pragma once

#include "platform/DecodeBudget.h"
#include "platform/images/SvgRenderBudget.h"

#include <QColorSpace>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

namespace kv {

class ImageSource;

// A source opened once for all the sizes of one job: the upright pixels of a bitmap, or an SVG drawing that
// is rendered anew at each output size (never scaled up from a bitmap).
struct ResizeSource {
    QString path;
    bool isVector = false;
    QImage pixels;     // bitmap sources
    QSizeF vectorSize; // the drawing's size in points; a side of 0 or less: none declared
    double width = 0;  // the dimensions sizes are derived from: bitmap pixels, or the drawing's whole points
    double height = 0; // (1024 x 1024 when the drawing declares no size)
    DecodeBudget::Ticket memory; // the bitmap's share of the decoding budget, held while the source lives
    std::shared_ptr<SvgRenderBudget> renderBudget; // drawings: the render time every size of the job shares

    // The source read from its header alone: its kind and dimensions are known, a bitmap's pixels are not
    // decoded yet (decode() does that), so that sizes it cannot be made at are refused first. Throws
    // ResizeError::CannotReadImage when the file is no image or SVG that can be read. A drawing's renders are
    // timed by `renderClock` (the steady clock when absent).
    static ResizeSource open(const QString& path, const SvgRenderBudget::Clock& renderClock = {});
    // Decodes a bitmap's pixels; nothing to do for a drawing. `detailNeeded` tells, from the source's
    // dimensions, how many pixels the largest drawing needs; a bitmap whose format decodes cheaply at a reduced
    // size (JPEG) may then hold fewer pixels than `width` x `height`, never fewer than that. Throws
    // ResizeError::CannotReadImage when the pixels cannot be decoded.
    void decode(const std::function<QSize(QSizeF)>& detailNeeded = {});
    // open() and decode() at once.
    static ResizeSource load(const QString& path, const std::function<QSize(QSizeF)>& detailNeeded = {});

private:
    std::shared_ptr<const ImageSource> m_undecoded; // a bitmap between open() and decode()
};

// sRGB primaries with a plain 2.2 gamma (what a PNG's gAMA chunk of 1/2.2 declares) is how most files say
// "sRGB": converting between the two curves would only move values of an image meant as sRGB.
bool isEffectivelySRgb(const QColorSpace& space);

} // namespace kv
