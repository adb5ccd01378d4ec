// SPDX-License-Identifier: MIT
#include "engine/resize/Resampler.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace kv {
namespace {

constexpr double lobes = 3.0;

double lanczos(double x) {
    x = std::abs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= lobes)
        return 0.0;
    const double px = std::numbers::pi * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

// The filter of one axis: for each visible canvas pixel, a run of (box-shrunk) source pixels with weights
// summing to 1, and how much of the canvas pixel the placement rectangle covers.
struct Axis {
    int begin = 0; // first visible canvas pixel
    int end = 0;   // one past the last
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::size_t> offset;
    std::vector<float> weights;
    std::vector<float> coverage;
    int maxCount = 1;
    int sourceBegin = 0; // source pixels any tap reads
    int sourceEnd = 0;

    bool empty() const { return end <= begin; }
    int size() const { return end - begin; }
};

// pos, len: the rectangle on this canvas axis. extent: the source's length in shrunk pixels (fractional
// when the box does not divide it); pixels: the number of shrunk pixels.
Axis planAxis(double pos, double len, int canvasLength, double extent, int pixels) {
    Axis axis;
    const double lo = std::max(0.0, pos);
    const double hi = std::min(double(canvasLength), pos + len);
    if (!(len > 0.0) || !(hi > lo) || pixels < 1)
        return axis;
    axis.begin = int(std::floor(lo));
    axis.end = std::min(canvasLength, int(std::ceil(hi)));
    const double ratio = extent / len;
    const double stretch = std::max(ratio, 1.0);
    const double support = lobes * stretch;
    axis.sourceBegin = pixels;
    std::vector<double> taps;
    for (int x = axis.begin; x < axis.end; ++x) {
        const double a = std::max(double(x), lo);
        const double b = std::min(double(x + 1), hi);
        const double cover = std::clamp(b - a, 0.0, 1.0);
        // Source coordinate of the covered part's centre; pixel i spans [i, i + 1).
        const double u = ((a + b) * 0.5 - pos) * ratio;
        const int left = int(std::floor(u - 0.5 - support));
        const int right = int(std::ceil(u - 0.5 + support));
        const int first = std::clamp(left, 0, pixels - 1);
        const int last = std::clamp(right, 0, pixels - 1);
        taps.assign(std::size_t(last - first + 1), 0.0);
        double sum = 0.0;
        for (int i = left; i <= right; ++i) {
            const double w = lanczos((i + 0.5 - u) / stretch);
            taps[std::size_t(std::clamp(i, 0, pixels - 1) - first)] += w; // edges extend outwards
            sum += w;
        }
        if (std::abs(sum) < 1e-12) { // cannot happen with Lanczos-3; nearest pixel as a safe fallback
            std::fill(taps.begin(), taps.end(), 0.0);
            taps[std::size_t(std::clamp(int(std::floor(u)), first, last) - first)] = 1.0;
            sum = 1.0;
        }
        int lead = 0;
        int trail = int(taps.size());
        while (lead < trail - 1 && std::abs(taps[std::size_t(lead)] / sum) < 1e-7)
            ++lead;
        while (trail - 1 > lead && std::abs(taps[std::size_t(trail - 1)] / sum) < 1e-7)
            --trail;
        axis.first.push_back(first + lead);
        axis.count.push_back(trail - lead);
        axis.offset.push_back(axis.weights.size());
        for (int t = lead; t < trail; ++t)
            axis.weights.push_back(float(taps[std::size_t(t)] / sum));
        axis.coverage.push_back(float(cover));
        axis.maxCount = std::max(axis.maxCount, trail - lead);
        axis.sourceBegin = std::min(axis.sourceBegin, first + lead);
        axis.sourceEnd = std::max(axis.sourceEnd, first + trail);
    }
    return axis;
}

// Integer box factor that leaves about a factor of two to the Lanczos filter.
int boxFactor(double sourceLength, double targetLength) {
    const double ratio = sourceLength / targetLength;
    return std::max(1, int(std::floor(ratio / 2.0)));
}

inline uchar toByte(float v) {
    return uchar(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

} // namespace

struct RowScaler::State {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int canvasWidth = 0;
    int canvasHeight = 0;
    int kx = 1;
    int ky = 1;
    Axis xs;
    Axis ys;
    QRgb fill = 0; // the cleared canvas pixel
    Emit emit;

    int nextSourceRow = 0;
    int nextCanvasRow = 0;
    // Box sums of the shrunk row being gathered, over the shrunk columns [xs.sourceBegin, xs.sourceEnd).
    std::vector<quint32> sums;
    std::vector<float> boxed;
    // Horizontally filtered shrunk rows, kept in a ring as the vertical window slides down.
    std::vector<float> ring;
    std::vector<int> ringRow;
    std::vector<const float*> window;
    std::vector<QRgb> line;

    bool drawsNothing() const { return xs.empty() || ys.empty(); }
    const float* ringSlot(int j) const { return &ring[std::size_t(j % ys.maxCount) * std::size_t(xs.size()) * 4]; }

    void gather(const uchar* row) {
        for (int c = xs.sourceBegin; c < xs.sourceEnd; ++c) {
            const int x0 = c * kx;
            const int x1 = std::min(sourceWidth, x0 + kx);
            quint32* sum = &sums[std::size_t(c - xs.sourceBegin) * 4];
            for (int x = x0; x < x1; ++x) {
                const uchar* p = row + std::size_t(x) * 4;
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
                sum[3] += p[3];
            }
        }
    }

    // Shrunk row j is complete after `rows` source rows: averaged, filtered across, and put in the ring.
    void filterAcross(int j, int rows) {
        for (int c = xs.sourceBegin; c < xs.sourceEnd; ++c) {
            const int x0 = c * kx;
            const int columns = std::min(sourceWidth, x0 + kx) - x0;
            const float scale = 1.0f / float(columns * rows);
            const quint32* sum = &sums[std::size_t(c - xs.sourceBegin) * 4];
            float* o = &boxed[std::size_t(c - xs.sourceBegin) * 4];
            for (int i = 0; i < 4; ++i)
                o[i] = float(sum[i]) * scale;
        }
        std::fill(sums.begin(), sums.end(), 0u);
        float* out = const_cast<float*>(ringSlot(j));
        for (int i = 0; i < xs.size(); ++i) {
            const float* w = &xs.weights[xs.offset[std::size_t(i)]];
            const float* in = &boxed[std::size_t(xs.first[std::size_t(i)] - xs.sourceBegin) * 4];
            float r = 0, g = 0, b = 0, a = 0;
            for (int t = 0; t < xs.count[std::size_t(i)]; ++t, in += 4) {
                r += w[t] * in[0];
                g += w[t] * in[1];
                b += w[t] * in[2];
                a += w[t] * in[3];
            }
            float* o = out + std::size_t(i) * 4;
            o[0] = r;
            o[1] = g;
            o[2] = b;
            o[3] = a;
        }
        ringRow[std::size_t(j % ys.maxCount)] = j;
    }

    void emitCleared(int y) {
        std::fill(line.begin(), line.end(), fill);
        emit(y, line.data());
    }

    void emitFiltered(int y) {
        const std::size_t yi = std::size_t(y - ys.begin);
        const int count = ys.count[yi];
        for (int t = 0; t < count; ++t)
            window[std::size_t(t)] = ringSlot(ys.first[yi] + t);
        const float* w = &ys.weights[ys.offset[yi]];
        const float rowCover = ys.coverage[yi];
        std::fill(line.begin(), line.end(), fill);
        for (int i = 0; i < xs.size(); ++i) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int t = 0; t < count; ++t) {
                const float* in = window[std::size_t(t)] + std::size_t(i) * 4;
                r += w[t] * in[0];
                g += w[t] * in[1];
                b += w[t] * in[2];
                a += w[t] * in[3];
            }
            // Lanczos overshoots; premultiplied colour may not exceed its alpha.
            a = std::clamp(a, 0.0f, 255.0f);
            r = std::clamp(r, 0.0f, a);
            g = std::clamp(g, 0.0f, a);
            b = std::clamp(b, 0.0f, a);
            const float cover = rowCover * xs.coverage[std::size_t(i)];
            QRgb& pixel = line[std::size_t(xs.begin + i)];
            const float keep = 1.0f - a * cover / 255.0f;
            pixel =
                qRgba(toByte(r * cover + float(qRed(pixel)) * keep), toByte(g * cover + float(qGreen(pixel)) * keep),
                      toByte(b * cover + float(qBlue(pixel)) * keep), toByte(a * cover + float(qAlpha(pixel)) * keep));
        }
        emit(y, line.data());
    }

    // Hands on every canvas row whose window ends at or before shrunk row `available`.
    void emitReady(int available) {
        for (; nextCanvasRow < canvasHeight; ++nextCanvasRow) {
            const int y = nextCanvasRow;
            if (drawsNothing() || y < ys.begin || y >= ys.end) { // above or below the drawing
                emitCleared(y);
                continue;
            }
            const std::size_t yi = std::size_t(y - ys.begin);
            if (ys.first[yi] + ys.count[yi] - 1 > available)
                return;
            emitFiltered(y);
        }
    }
};

RowScaler::RowScaler(QSize source, QSize canvas, const QRectF& target, const std::optional<QColor>& background,
                     Emit emit)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.sourceWidth = std::max(0, source.width());
    s.sourceHeight = std::max(0, source.height());
    s.canvasWidth = std::max(0, canvas.width());
    s.canvasHeight = std::max(0, canvas.height());
    s.emit = std::move(emit);
    QImage cleared(1, 1, QImage::Format_ARGB32_Premultiplied);
    cleared.fill(background ? *background : QColor(Qt::transparent)); // premultiplied by fill()
    s.fill = reinterpret_cast<const QRgb*>(cleared.constScanLine(0))[0];
    s.line.resize(std::size_t(s.canvasWidth));
    if (s.sourceWidth < 1 || s.sourceHeight < 1 || s.canvasWidth < 1 || s.canvasHeight < 1)
        return;
    s.kx = std::min(s.sourceWidth, boxFactor(s.sourceWidth, target.width()));
    s.ky = std::min(s.sourceHeight, boxFactor(s.sourceHeight, target.height()));
    const int shrunkWidth = (s.sourceWidth + s.kx - 1) / s.kx;
    const int shrunkHeight = (s.sourceHeight + s.ky - 1) / s.ky;
    s.xs = planAxis(target.x(), target.width(), s.canvasWidth, double(s.sourceWidth) / s.kx, shrunkWidth);
    s.ys = planAxis(target.y(), target.height(), s.canvasHeight, double(s.sourceHeight) / s.ky, shrunkHeight);
    if (s.drawsNothing())
        return;
    s.sums.assign(std::size_t(s.xs.sourceEnd - s.xs.sourceBegin) * 4, 0u);
    s.boxed.resize(s.sums.size());
    s.ring.resize(std::size_t(s.ys.maxCount) * std::size_t(s.xs.size()) * 4);
    s.ringRow.assign(std::size_t(s.ys.maxCount), -1);
    s.window.resize(std::size_t(s.ys.maxCount));
}

RowScaler::~RowScaler() = default;

void RowScaler::push(const uchar* sourceRow) {
    State& s = *m_state;
    if (s.nextSourceRow >= s.sourceHeight)
        return;
    const int y = s.nextSourceRow++;
    if (s.drawsNothing())
        return;
    const int j = y / s.ky;
    if (j < s.ys.sourceBegin || j >= s.ys.sourceEnd)
        return; // no tap reads this shrunk row
    s.gather(sourceRow);
    const bool lastOfBox = (y + 1) % s.ky == 0 || y + 1 == s.sourceHeight;
    if (!lastOfBox)
        return;
    s.filterAcross(j, y - j * s.ky + 1);
    s.emitReady(j);
}

void RowScaler::finish() {
    State& s = *m_state;
    // Every tap lies within the source, so with all rows in every row is owed; with fewer, what is owed is
    // drawn from what arrived.
    s.emitReady(s.drawsNothing() ? 0 : std::numeric_limits<int>::max());
}

QImage drawScaled(const QImage& sourceImage, QSize canvasSize, const QRectF& target,
                  const std::optional<QColor>& background) {
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    if (sourceImage.isNull() || sourceImage.width() < 1 || sourceImage.height() < 1) {
        canvas.fill(background ? *background : QColor(Qt::transparent)); // premultiplied by fill()
        return canvas;
    }
    // The source at exactly its own size in the canvas: nothing to filter.
    if (target == QRectF(0, 0, sourceImage.width(), sourceImage.height())) {
        canvas.fill(background ? *background : QColor(Qt::transparent));
        QPainter painter(&canvas);
        painter.drawImage(QPoint(0, 0), sourceImage);
        return canvas;
    }
    const QImage source = sourceImage.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (source.isNull())
        return QImage();
    const std::size_t lineBytes = std::size_t(canvas.width()) * sizeof(QRgb);
    RowScaler scaler(source.size(), canvasSize, target, background,
                     [&canvas, lineBytes](int y, const QRgb* line) { std::memcpy(canvas.scanLine(y), line, lineBytes); });
    for (int y = 0; y < source.height(); ++y)
        scaler.push(source.constScanLine(y));
    scaler.finish();
    return canvas;
}

} // namespace kv
