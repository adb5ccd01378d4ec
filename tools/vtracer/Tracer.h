// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace kv::vtracer {

enum class TraceMode { Spline, Polygon };
enum class Hierarchy { Stacked, Cutout };

struct TraceOptions {
    int filterSpeckle = 4;  // patches below N x N pixels are merged into their surroundings
    int colorPrecision = 6; // significant bits kept per channel
    int gradientStep = 16;  // colours closer than this (largest channel difference) share a layer
    TraceMode mode = TraceMode::Spline;
    Hierarchy hierarchy = Hierarchy::Stacked;
    int cornerThreshold = 60; // degrees
    double segmentLength = 4.0;
    int spliceThreshold = 45; // degrees
    int pathPrecision = 2;    // decimals written
};

// What keeps a trace fast and its output small whatever the picture: photos and noise would otherwise give
// hundreds of thousands of shapes.
struct TraceLimits {
    std::int64_t maxTracePixels = 2048 * 2048; // larger images are traced at a reduced scale
    int maxLayers = 48;                        // colour layers
    int maxShapes = 12000;                     // filled regions; small patches are merged until this holds
};

struct TraceStatistics {
    int layers = 0;
    int shapes = 0;
};

// Traces an image into a complete SVG document whose size in pixels is the image's. Pixels with alpha below
// 128 are left empty. Never fails for a non-null image.
QByteArray traceToSvg(const QImage &image, const TraceOptions &options, const TraceLimits &limits = {},
                      TraceStatistics *statistics = nullptr);

} // namespace kv::vtracer
