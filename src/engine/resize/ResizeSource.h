// SPDX-License-Identifier: MIT
#pragma once

#include "platform/DecodeBudget.h"
#include "platform/images/SvgRasterizer.h"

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
    // Drawings: the document parsed once for every size of the job, holding its own share of the budget. Once
    // librsvg has refused to draw it, the job's remaining sizes fail at once.
    std::shared_ptr<SvgRasterizer> drawing;

    // The source read from its header alone: its kind and dimensions are known, a bitmap's pixels are not
    // decoded yet nor a drawing kept parsed (decode() does that), so that sizes it cannot be made at are refused
    // first. Throws ResizeError::CannotReadImage when the file is no image or SVG that can be read.
    static ResizeSource open(const QString& path);
    // Decodes a bitmap's pixels, or parses a drawing for its renders. `detailNeeded` tells, from the source's
    // dimensions, how many pixels the largest drawing needs; a bitmap whose format decodes cheaply at a reduced
    // size (JPEG) may then hold fewer pixels than `width` x `height`, never fewer than that. `drawingBytes`:
    // what a drawing's largest size holds while it is rendered and written (ImageResizeService::drawingBytes),
    // admitted by the budget with the parsed document in one go. Throws ResizeError::CannotReadImage when the
    // pixels cannot be decoded or the drawing no longer parses.
    void decode(const std::function<QSize(QSizeF)>& detailNeeded = {}, qint64 drawingBytes = 0);

private:
    std::shared_ptr<const ImageSource> m_undecoded; // a bitmap between open() and decode()
};

// sRGB primaries with a plain 2.2 gamma (what a PNG's gAMA chunk of 1/2.2 declares) is how most files say
// "sRGB": converting between the two curves would only move values of an image meant as sRGB.
bool isEffectivelySRgb(const QColorSpace& space);

} // namespace kv
