// SPDX-License-Identifier: MIT
#include "TraceFixtures.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <cstdint>

namespace kv::test {

// Draws on an opaque white card; the ring is a blue disc of radius 50 with a white disc of radius
// 22 over its centre, so blue runs from 22 to 50 pixels out from (70, 80).
QImage flatLogo(bool transparentCorner) {
    QImage image(240, 160, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1e, 0x88, 0xe5));
    p.drawEllipse(QPointF(70, 80), 50, 50);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(70, 80), 22, 22);
    p.setBrush(QColor(0xe5, 0x39, 0x35));
    p.drawRect(140, 40, 80, 80);
    if (transparentCorner) {
        // Source mode writes the transparent brush straight into the pixels; in the default
        // source-over mode a fully transparent fill would leave the white corner unchanged.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setBrush(Qt::transparent);
        p.drawRect(0, 0, 30, 30);
    }
    return image;
}

QImage noisyPhoto(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // A linear congruential step from a fixed seed, so every call gives the same noise for
            // the same size; the top byte (0-255) modulo 25 gives 0-24, shifted to -12..+12.
            seed = seed * 1664525u + 1013904223u;
            const int noise = int((seed >> 24) % 25) - 12;
            const double fx = double(x) / size.width(), fy = double(y) / size.height();
            const int r = int(127 + 120 * std::sin(6.0 * fx + 2.0 * fy)) + noise;
            const int g = int(127 + 120 * std::cos(5.0 * fy - 3.0 * fx)) + noise;
            const int b = int(127 + 120 * std::sin(9.0 * fx * fy + 1.0)) + noise;
            // Each wave spans 7 to 247 before noise, so a channel can reach -5 or 259; qBound
            // clamps it into 0-255.
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return image;
}

QImage ditheredImage(QSize size) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // level grows from 0 at the left edge towards 16 at the right; at level 4.0 it exceeds
            // the four cells holding 0-3, so a quarter of each 4x4 tile is blue.
            const double level = double(x) / size.width() * 16.0;
            line[x] = level > bayer[y % 4][x % 4] ? qRgb(20, 30, 160) : qRgb(250, 220, 40);
        }
    }
    return image;
}

QImage renderSvg(const QByteArray &svg, QSize size) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32);
    // Starting transparent keeps areas the SVG leaves unpainted at alpha 0, so tests can see
    // holes.
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderer.render(&p);
    p.end();
    return image;
}

double meanDifference(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    // Returning 255, the largest possible mean, makes any tolerance check fail for mismatched
    // sizes.
    if (x.size() != y.size())
        return 255.0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
        }
    }
    // Four channels per pixel: a one-pixel pair differing by 40 in red only gives 40 / 4 = 10.
    return sum / (4.0 * x.width() * x.height());
}

} // namespace kv::test
