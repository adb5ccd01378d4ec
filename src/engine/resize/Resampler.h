// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// High-quality drawing of a bitmap into a rectangle of a new canvas, for downscales of any ratio: an
// integer box average first (every source pixel counts once) down to about twice the target, then a
// separable Lanczos-3 filter for the rest, in premultiplied alpha so that transparent pixels leave no
// fringes. Edges that cut through a pixel cover it partly; the canvas crops what overhangs.
//
// The canvas is `canvas` pixels, cleared to transparent or filled with `background`, and the source is
// composited over it (source-over). Returns QImage::Format_ARGB32_Premultiplied; a null image when the
// canvas cannot be allocated.
QImage drawScaled(const QImage& source, QSize canvas, const QRectF& target, const std::optional<QColor>& background);

// The same drawing for a source that arrives a row at a time, top to bottom, so that neither the source nor
// the canvas is ever held whole: canvas rows are handed on in order as soon as the source rows they need
// have arrived. Rows come in as RGBA8888 premultiplied and go out as ARGB32 premultiplied (QRgb words), the
// same values drawScaled writes into its canvas.
class RowScaler {
public:
    // `emit(y, line)`: canvas row y, valid only during the call.
    using Emit = std::function<void(int y, const QRgb* line)>;

    RowScaler(QSize source, QSize canvas, const QRectF& target, const std::optional<QColor>& background, Emit emit);
    ~RowScaler();
    RowScaler(const RowScaler&) = delete;
    RowScaler& operator=(const RowScaler&) = delete;

    void push(const uchar* sourceRow);
    // After the last source row: hands on the rows still owed.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kv
