// SPDX-License-Identifier: MIT
#include "engine/resize/Resampler.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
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

// Rows of the source averaged over boxes of kx x ky pixels, premultiplied, in floats: produces shrunk row j
// over the shrunk columns [columnBegin, columnEnd).
class BoxRows {
public:
    BoxRows(const QImage& source, int kx, int ky, int columnBegin, int columnEnd)
        : m_source(source), m_kx(kx), m_ky(ky), m_begin(columnBegin), m_end(columnEnd),
          m_sums(std::size_t(columnEnd - columnBegin) * 4) {}

    void row(int j, float* out) {
        const int width = m_source.width();
        const int y0 = j * m_ky;
        const int y1 = std::min(m_source.height(), y0 + m_ky);
        std::fill(m_sums.begin(), m_sums.end(), 0u);
        for (int y = y0; y < y1; ++y) {
            const uchar* line = m_source.constScanLine(y);
            for (int c = m_begin; c < m_end; ++c) {
                const int x0 = c * m_kx;
                const int x1 = std::min(width, x0 + m_kx);
                quint32* sum = &m_sums[std::size_t(c - m_begin) * 4];
                for (int x = x0; x < x1; ++x) {
                    const uchar* p = line + std::size_t(x) * 4;
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    sum[3] += p[3];
                }
            }
        }
        for (int c = m_begin; c < m_end; ++c) {
            const int x0 = c * m_kx;
            const int columns = std::min(width, x0 + m_kx) - x0;
            const float scale = 1.0f / float(columns * (y1 - y0));
            const quint32* sum = &m_sums[std::size_t(c - m_begin) * 4];
            float* o = out + std::size_t(c - m_begin) * 4;
            for (int i = 0; i < 4; ++i)
                o[i] = float(sum[i]) * scale;
        }
    }

private:
    const QImage& m_source; // RGBA8888 premultiplied
    int m_kx, m_ky, m_begin, m_end;
    std::vector<quint32> m_sums;
};

inline uchar toByte(float v) {
    return uchar(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

} // namespace

QImage drawScaled(const QImage& sourceImage, QSize canvasSize, const QRectF& target,
                  const std::optional<QColor>& background) {
    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.fill(background ? *background : QColor(Qt::transparent)); // premultiplied by fill()
    if (sourceImage.isNull() || sourceImage.width() < 1 || sourceImage.height() < 1)
        return canvas;

    // The source at exactly its own size in the canvas: nothing to filter.
    if (target == QRectF(0, 0, sourceImage.width(), sourceImage.height())) {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(0, 0), sourceImage);
        return canvas;
    }

    const QImage source = sourceImage.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (source.isNull())
        return QImage();
    const int kx = std::min(source.width(), boxFactor(source.width(), target.width()));
    const int ky = std::min(source.height(), boxFactor(source.height(), target.height()));
    const int shrunkWidth = (source.width() + kx - 1) / kx;
    const int shrunkHeight = (source.height() + ky - 1) / ky;
    const Axis xs = planAxis(target.x(), target.width(), canvas.width(), double(source.width()) / kx, shrunkWidth);
    const Axis ys = planAxis(target.y(), target.height(), canvas.height(), double(source.height()) / ky, shrunkHeight);
    if (xs.empty() || ys.empty())
        return canvas;

    // Horizontally filtered rows, kept in a ring as the vertical window slides down.
    const int visible = xs.size();
    const int ringSize = ys.maxCount;
    std::vector<float> ring(std::size_t(ringSize) * std::size_t(visible) * 4);
    std::vector<int> ringRow(std::size_t(ringSize), -1);
    std::vector<float> boxed(std::size_t(xs.sourceEnd - xs.sourceBegin) * 4);
    BoxRows boxRows(source, kx, ky, xs.sourceBegin, xs.sourceEnd);

    auto filteredRow = [&](int j) -> const float* {
        const std::size_t slot = std::size_t(j % ringSize);
        float* out = &ring[slot * std::size_t(visible) * 4];
        if (ringRow[slot] == j)
            return out;
        boxRows.row(j, boxed.data());
        for (int i = 0; i < visible; ++i) {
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
        ringRow[slot] = j;
        return out;
    };

    std::vector<const float*> rows(static_cast<std::size_t>(ringSize));
    for (int y = ys.begin; y < ys.end; ++y) {
        const std::size_t yi = std::size_t(y - ys.begin);
        const int count = ys.count[yi];
        for (int t = 0; t < count; ++t)
            rows[std::size_t(t)] = filteredRow(ys.first[yi] + t);
        const float* w = &ys.weights[ys.offset[yi]];
        const float rowCover = ys.coverage[yi];
        QRgb* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int i = 0; i < visible; ++i) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int t = 0; t < count; ++t) {
                const float* in = rows[std::size_t(t)] + std::size_t(i) * 4;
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
            QRgb& pixel = line[xs.begin + i];
            const float keep = 1.0f - a * cover / 255.0f;
            pixel =
                qRgba(toByte(r * cover + float(qRed(pixel)) * keep), toByte(g * cover + float(qGreen(pixel)) * keep),
                      toByte(b * cover + float(qBlue(pixel)) * keep), toByte(a * cover + float(qAlpha(pixel)) * keep));
        }
    }
    return canvas;
}

} // namespace kv
