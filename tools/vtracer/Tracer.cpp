// SPDX-License-Identifier: MIT
#include "Tracer.h"

#include <potracelib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kv::vtracer {

namespace {

// Label of a pixel that belongs to no layer (alpha under 128). Layers are numbered from 0, so -1
// never collides with one.
constexpr int kTransparent = -1;
// Opaque keys use only the low 24 bits, so this key never equals one of them.
constexpr quint32 kTransparentKey = 0xFFFFFFFFu;

// Labels are row-major, indexed y * width + x, with width * height entries.
struct Grid {
    int width = 0;
    int height = 0;
    std::vector<int> labels; // colour layer of each pixel, or kTransparent
};

struct Colour {
    int r = 0, g = 0, b = 0;
};

// Chebyshev distance, the largest difference over the three channels: a key holding (128,160,192)
// against the colour (128,170,200) gives 10.
int channelDistance(quint32 a, const Colour &c) {
    const int r = int((a >> 16) & 0xFF), g = int((a >> 8) & 0xFF), b = int(a & 0xFF);
    return std::max({std::abs(r - c.r), std::abs(g - c.g), std::abs(b - c.b)});
}

// Quantises every opaque pixel to `colorPrecision` bits per channel, then groups the resulting colours,
// most frequent first: a colour joins the nearest existing group closer than `gradientStep`, otherwise it
// starts a group of its own. Labels every pixel with its group; returns the number of groups.
int clusterColours(const QImage &image, const TraceOptions &options, int maxLayers, Grid &grid) {
    const int w = image.width(), h = image.height();
    // At precision 8 the shift is 0 and colours stay exact. At precision 6 the shift is 2: the low
    // two bits are dropped and half = 2 marks the middle of the bucket, so 203 becomes 200 | 2 =
    // 202.
    const int shift = 8 - options.colorPrecision;
    const quint32 half = shift > 0 ? (1u << (shift - 1)) : 0u;
    std::vector<quint32> keys(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            quint32 key = kTransparentKey;
            // Format_ARGB32 is not premultiplied, so the channels of a half-transparent pixel are
            // read as stored.
            if (qAlpha(p) >= 128) {
                const quint32 r = ((quint32(qRed(p)) >> shift) << shift) | half;
                const quint32 g = ((quint32(qGreen(p)) >> shift) << shift) | half;
                const quint32 b = ((quint32(qBlue(p)) >> shift) << shift) | half;
                // The min with 255 keeps each channel within a byte. Packing as r<<16 | g<<8 | b
                // gives one sortable key for each quantised colour.
                key = (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
            }
            keys[size_t(y) * size_t(w) + size_t(x)] = key;
        }
    }

    std::vector<quint32> unique;
    unique.reserve(keys.size());
    for (quint32 k : keys)
        if (k != kTransparentKey)
            unique.push_back(k);
    // Sorting brings equal keys together. The run below compacts them in place and records each
    // run's length, so unique stays sorted and counts[i] is the number of pixels of unique[i].
    std::sort(unique.begin(), unique.end());
    std::vector<std::int64_t> counts;
    {
        size_t out = 0;
        for (size_t i = 0; i < unique.size();) {
            size_t j = i;
            while (j < unique.size() && unique[j] == unique[i])
                ++j;
            unique[out++] = unique[i];
            counts.push_back(std::int64_t(j - i));
            i = j;
        }
        unique.resize(out);
    }
    std::vector<size_t> byFrequency(unique.size());
    for (size_t i = 0; i < byFrequency.size(); ++i)
        byFrequency[i] = i;
    // stable_sort keeps ties in key order, so a given image always gives the same grouping.
    std::stable_sort(byFrequency.begin(), byFrequency.end(), [&](size_t a, size_t b) { return counts[a] > counts[b]; });

    // When the colours need more layers than allowed, the step widens until they fit, so that the layers
    // still cover the whole range of colours instead of only the most frequent ones.
    std::vector<Colour> seeds;
    std::vector<int> groupOf(unique.size(), 0);
    // The step grows by half each round, and by at least 2: 0, 2, 4, 6, 9, 13.5 and so on. The
    // loop ends once all colours fit, or once the step reaches 256, which no channel distance can
    // reach.
    for (double step = std::max(options.gradientStep, 0);; step = std::max(step * 1.5, step + 2.0)) {
        seeds.clear();
        bool overflow = false;
        for (size_t index : byFrequency) {
            const quint32 key = unique[index];
            int best = -1;
            int bestDistance = 1 << 30;
            for (size_t g = 0; g < seeds.size(); ++g) {
                const int d = channelDistance(key, seeds[g]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = int(g);
                }
            }
            // A colour starts a new group when there is no group yet, or when its nearest seed is
            // at least step away. Seeds are quantised colours visited in frequency order, so each
            // group is measured from its most frequent member.
            if (best < 0 || bestDistance >= step) {
                // When the layers are full, a round below step 256 is abandoned and a wider step
                // is tried. At 256 or more, the colour keeps its nearest seed instead.
                if (int(seeds.size()) >= maxLayers) {
                    overflow = true;
                    if (step < 256)
                        break;
                } else {
                    seeds.push_back({int((key >> 16) & 0xFF), int((key >> 8) & 0xFF), int(key & 0xFF)});
                    best = int(seeds.size()) - 1;
                }
            }
            // Only the round that ends the loop visits every colour, so groupOf is complete when
            // the loop ends.
            groupOf[index] = best;
        }
        if (!overflow || step >= 256)
            break;
    }

    grid.width = w;
    grid.height = h;
    grid.labels.assign(keys.size(), kTransparent);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == kTransparentKey)
            continue;
        // Each opaque pixel finds its colour's index by binary search in the sorted unique keys,
        // and through it its group.
        const auto it = std::lower_bound(unique.begin(), unique.end(), keys[i]);
        grid.labels[i] = groupOf[size_t(it - unique.begin())];
    }

    // Groups are numbered from 0 up to this count minus 1, and their number never exceeds
    // maxLayers.
    return int(seeds.size());
}

// Each layer is painted in the mean of the pixels it finally covers (quantised values would drift).
std::vector<Colour> layerColours(const QImage &image, const Grid &grid, int groups) {
    const int w = grid.width, h = grid.height;
    // Three running sums per group, indexed label * 3 + channel.
    std::vector<double> sums(size_t(groups) * 3, 0.0);
    std::vector<std::int64_t> members(size_t(groups), 0);
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int label = grid.labels[size_t(y) * size_t(w) + size_t(x)];
            if (label == kTransparent)
                continue;
            sums[size_t(label) * 3] += qRed(line[x]);
            sums[size_t(label) * 3 + 1] += qGreen(line[x]);
            sums[size_t(label) * 3 + 2] += qBlue(line[x]);
            ++members[size_t(label)];
        }
    }
    std::vector<Colour> colours;
    colours.reserve(size_t(groups));
    for (size_t g = 0; g < size_t(groups); ++g) {
        // A group that lost all its pixels to speckle merging divides by 1 and comes out black.
        // traceToSvg then drops it as a layer of no area.
        const double n = double(std::max<std::int64_t>(members[g], 1));
        colours.push_back({int(std::lround(sums[g * 3] / n)), int(std::lround(sums[g * 3 + 1] / n)),
                           int(std::lround(sums[g * 3 + 2] / n))});
    }
    return colours;
}

struct Components {
    std::vector<int> id;   // per pixel
    std::vector<int> area; // per component
    // The label of each component; kTransparent for an empty region.
    std::vector<int> label;
};

// 4-connected regions of equal label (the empty area counts as a label of its own).
Components findComponents(const Grid &grid) {
    Components c;
    const int w = grid.width, h = grid.height;
    c.id.assign(grid.labels.size(), -1);
    std::vector<int> stack;
    // Flood fill with an explicit stack, so a large region does not recurse. A pixel is marked
    // when it is pushed, so it is pushed and counted exactly once.
    for (int start = 0; start < int(grid.labels.size()); ++start) {
        if (c.id[size_t(start)] >= 0)
            continue;
        const int label = grid.labels[size_t(start)];
        const int component = int(c.area.size());
        int area = 0;
        stack.push_back(start);
        c.id[size_t(start)] = component;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            ++area;
            // p is a row-major index. A neighbour that would fall off the grid becomes -1 and is
            // skipped.
            const int x = p % w, y = p / w;
            const int neighbours[4] = {x > 0 ? p - 1 : -1, x + 1 < w ? p + 1 : -1, y > 0 ? p - w : -1,
                                       y + 1 < h ? p + w : -1};
            for (int q : neighbours) {
                if (q >= 0 && c.id[size_t(q)] < 0 && grid.labels[size_t(q)] == label) {
                    c.id[size_t(q)] = component;
                    stack.push_back(q);
                }
            }
        }
        c.area.push_back(area);
        c.label.push_back(label);
    }
    return c;
}

// Merges every region smaller than `minimumArea` pixels into its largest neighbour. When more than
// `maxRegions` regions would remain (noise, photos), the minimum grows until they fit.
void mergeSpeckles(Grid &grid, int minimumArea, int maxRegions) {
    int threshold = minimumArea;
    // At most 24 passes. A merge joins regions into larger ones, so components are found again on
    // every pass.
    for (int pass = 0; pass < 24; ++pass) {
        const Components c = findComponents(grid);
        const int count = int(c.area.size());
        // With too many regions, the threshold is raised just above the (maxRegions+1)-th largest
        // area: with maxRegions 2 and areas 50, 30, 30, 5, that area is 30 and the threshold
        // becomes 31, so only the region of 50 is left alone.
        if (count > maxRegions) {
            std::vector<int> areas = c.area;
            std::nth_element(areas.begin(), areas.begin() + maxRegions, areas.end(), std::greater<int>());
            threshold = std::max(threshold, areas[size_t(maxRegions)] + 1);
        }
        // A single region has no neighbour to merge into.
        if (count <= 1)
            return;
        bool anySmall = false;
        for (int a : c.area)
            anySmall = anySmall || a < threshold;
        if (!anySmall)
            return;

        std::vector<int> best(size_t(count), -1);
        // For a small region a, keeps its largest neighbour b. Among neighbours of equal area, the
        // first one met in scan order stays.
        auto consider = [&](int a, int b) {
            if (c.area[size_t(a)] < threshold
                && (best[size_t(a)] < 0 || c.area[size_t(b)] > c.area[size_t(best[size_t(a)])]))
                best[size_t(a)] = b;
        };
        const int w = grid.width, h = grid.height;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int p = y * w + x;
                const int a = c.id[size_t(p)];
                // Each horizontal and vertical pair of pixels across a border is seen once, and
                // both sides are offered to consider.
                if (x + 1 < w) {
                    const int b = c.id[size_t(p + 1)];
                    if (a != b) {
                        consider(a, b);
                        consider(b, a);
                    }
                }
                if (y + 1 < h) {
                    const int b = c.id[size_t(p + w)];
                    if (a != b) {
                        consider(a, b);
                        consider(b, a);
                    }
                }
            }
        }
        std::vector<int> newLabel = c.label;
        bool changed = false;
        for (int k = 0; k < count; ++k) {
            // A region merges by taking its neighbour's label. Empty regions take part like any
            // other, so a small empty hole fills with colour and a small coloured speck becomes
            // empty.
            if (best[size_t(k)] >= 0 && c.label[size_t(best[size_t(k)])] != c.label[size_t(k)]) {
                newLabel[size_t(k)] = c.label[size_t(best[size_t(k)])];
                changed = true;
            }
        }
        // Stops once a pass relabels nothing.
        if (!changed)
            return;
        // Relabels every pixel through its component. The merged regions become one component at
        // the next pass.
        for (size_t p = 0; p < grid.labels.size(); ++p)
            grid.labels[p] = newLabel[size_t(c.id[p])];
    }
}

struct Point {
    double x, y;
};

// Writes coordinates with a fixed number of decimals, shifted by an offset, so that points traced
// inside a layer's bounding box land in image coordinates.
class NumberWriter {
public:
    NumberWriter(int precision, double dx, double dy) : m_precision(precision), m_dx(dx), m_dy(dy) {}

    void point(QByteArray &out, Point p) const {
        number(out, p.x + m_dx);
        out.append(' ');
        number(out, p.y + m_dy);
    }

private:
    void number(QByteArray &out, double v) const {
        char buffer[64];
        int n = std::snprintf(buffer, sizeof buffer, "%.*f", m_precision, v);
        // A snprintf failure, or a number too long for 64 characters, is written as 0.
        if (n <= 0 || n >= int(sizeof buffer))
            n = std::snprintf(buffer, sizeof buffer, "0");
        // Trailing zeros and a bare point are dropped: at precision 3, 2.500 becomes 2.5 and 4.000
        // becomes 4.
        if (m_precision > 0) {
            while (n > 0 && buffer[n - 1] == '0')
                --n;
            if (n > 0 && buffer[n - 1] == '.')
                --n;
        }
        // A small negative value that rounds to "-0", such as -0.0001 at precision 2 ("-0.00",
        // trimmed to "-0"), is written as 0.
        if (n == 2 && buffer[0] == '-' && buffer[1] == '0') {
            buffer[0] = '0';
            n = 1;
        }
        out.append(buffer, n);
    }

    int m_precision;
    double m_dx, m_dy;
};

Point toPoint(const potrace_dpoint_t &p) {
    return {p.x, p.y};
}

// Perpendicular distance from p to the infinite line through a and b, found as the cross product
// divided by the length of b - a. When a and b coincide, it is the distance to a.
double distanceToLine(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (length < 1e-12)
        return std::hypot(p.x - a.x, p.y - a.y);
    return std::abs(dy * (p.x - a.x) - dx * (p.y - a.y)) / length;
}

void appendCurve(QByteArray &d, const potrace_curve_t &curve, const TraceOptions &options, const NumberWriter &w) {
    const int n = curve.n;
    if (n <= 0)
        return;
    // Potrace curves are closed: the path starts at the end point of the last segment, and each
    // segment continues from the end of the one before.
    if (options.mode == TraceMode::Spline) {
        d.append('M');
        w.point(d, toPoint(curve.c[n - 1][2]));
        for (int i = 0; i < n; ++i) {
            // A corner segment is drawn as two straight lines, through its vertex c[i][1] to
            // c[i][2]. Any other segment is a cubic Bézier with controls c[i][0] and c[i][1],
            // ending at c[i][2].
            if (curve.tag[i] == POTRACE_CORNER) {
                d.append('L');
                w.point(d, toPoint(curve.c[i][1]));
                d.append(' ');
                w.point(d, toPoint(curve.c[i][2]));
            } else {
                d.append('C');
                w.point(d, toPoint(curve.c[i][0]));
                d.append(' ');
                w.point(d, toPoint(curve.c[i][1]));
                d.append(' ');
                w.point(d, toPoint(curve.c[i][2]));
            }
        }
        d.append('Z');
        return;
    }
    // Polygon: the corners of the optimal polygon, without vertices that sit almost on a straight line.
    std::vector<Point> vertices;
    vertices.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        vertices.push_back(toPoint(curve.tag[i] == POTRACE_CORNER ? curve.c[i][1] : curve.c[i][2]));
    // segmentLength 10 gives a tolerance of 0.5 pixel. A length of 0 removes nothing, since no
    // distance is below 0.
    const double tolerance = options.segmentLength / 20.0;
    bool removed = true;
    // Sweeps until a whole sweep removes nothing, never going below three vertices. Neighbours
    // wrap around because the polygon is closed, and after an erase the same index is checked
    // again against its new neighbours.
    while (removed && vertices.size() > 3) {
        removed = false;
        for (size_t i = 0; i < vertices.size() && vertices.size() > 3;) {
            const Point prev = vertices[(i + vertices.size() - 1) % vertices.size()];
            const Point next = vertices[(i + 1) % vertices.size()];
            if (distanceToLine(vertices[i], prev, next) < tolerance) {
                vertices.erase(vertices.begin() + std::ptrdiff_t(i));
                removed = true;
            } else {
                ++i;
            }
        }
    }
    // Written as M to the first point, then one L with the remaining points separated by spaces,
    // then Z.
    d.append('M');
    w.point(d, vertices[0]);
    d.append('L');
    for (size_t i = 1; i < vertices.size(); ++i) {
        if (i > 1)
            d.append(' ');
        w.point(d, vertices[i]);
    }
    d.append('Z');
}

// One path element. layer is the layer's rank in drawing order; area is potrace's area of the
// outer outline, used when there are too many shapes.
struct Shape {
    int layer = 0;
    std::int64_t area = 0;
    QByteArray d;
};

// Each outline with its holes becomes one shape; islands inside the holes are shapes of their own.
void collectShapes(const potrace_path_t *path, int layer, const TraceOptions &options, const NumberWriter &w,
                   std::vector<Shape> &shapes) {
    // Siblings are outlines on the same level, and each outline's children are its holes. The
    // holes go into the same d, so the even-odd fill cuts them out.
    for (; path; path = path->sibling) {
        Shape shape;
        shape.layer = layer;
        shape.area = path->area;
        appendCurve(shape.d, path->curve, options, w);
        for (const potrace_path_t *hole = path->childlist; hole; hole = hole->sibling)
            appendCurve(shape.d, hole->curve, options, w);
        if (!shape.d.isEmpty())
            shapes.push_back(std::move(shape));
        // The children of holes are islands. They become shapes of their own, with the recursion
        // going as deep as the nesting.
        for (const potrace_path_t *hole = path->childlist; hole; hole = hole->sibling)
            collectShapes(hole->childlist, layer, options, w, shapes);
    }
}

struct PotraceParams {
    potrace_param_t *p;
    // A null from potrace_param_default is turned into bad_alloc.
    PotraceParams() : p(potrace_param_default()) {
        if (!p)
            throw std::bad_alloc();
    }
    ~PotraceParams() { potrace_param_free(p); }
};

struct PotraceState {
    potrace_state_t *s;
    // Frees the trace result when it goes out of scope, also when its status is not OK.
    ~PotraceState() {
        if (s)
            potrace_state_free(s);
    }
};

QByteArray hexColour(const Colour &c) {
    char buffer[8];
    // Written as #rrggbb, 7 characters. The masks keep each channel to two hex digits.
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
    return QByteArray(buffer, 7);
}

} // namespace

QByteArray traceToSvg(const QImage &source, const TraceOptions &options, const TraceLimits &limits,
                      TraceStatistics *statistics) {
    // A null image throws invalid_argument, and a failed curve fit below throws runtime_error.
    if (source.isNull())
        throw std::invalid_argument("empty image");
    // Converted to non-premultiplied ARGB32, so each scanline can be read as QRgb values.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const std::int64_t pixels = std::int64_t(image.width()) * image.height();
    if (pixels > limits.maxTracePixels) {
        // Above the pixel cap both sides are scaled by sqrt(cap / pixels): 4000 x 3000 with a cap
        // of 3,000,000 gives a scale of 0.5 and 2000 x 1500.
        const double scale = std::sqrt(double(limits.maxTracePixels) / double(pixels));
        const int w = std::max(1, int(image.width() * scale));
        const int h = std::max(1, int(image.height() * scale));
        image =
            image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    }

    Grid grid;
    // The order matters: labels come from clustering, then speckles are merged, then colours are
    // averaged over the final labels.
    const int groups = clusterColours(image, options, std::max(1, limits.maxLayers), grid);
    // filterSpeckle is the side of a square, so the minimum area is its square: 4 merges regions
    // of under 16 pixels.
    mergeSpeckles(grid, options.filterSpeckle * options.filterSpeckle, std::max(1, limits.maxShapes));
    const std::vector<Colour> colours = layerColours(image, grid, groups);

    // Layers by size, largest first: in stacked mode each later layer is drawn over the earlier ones.
    const int w = grid.width, h = grid.height;
    struct Layer {
        int label;
        std::int64_t area = 0;
        int x0, y0, x1, y1;
    };
    std::vector<Layer> layers(colours.size());
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i] = {int(i), 0, w, h, -1, -1};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int label = grid.labels[size_t(y) * size_t(w) + size_t(x)];
            if (label == kTransparent)
                continue;
            Layer &l = layers[size_t(label)];
            ++l.area;
            l.x0 = std::min(l.x0, x);
            l.y0 = std::min(l.y0, y);
            l.x1 = std::max(l.x1, x);
            l.y1 = std::max(l.y1, y);
        }
    }
    // Groups that lost every pixel to merging are dropped.
    layers.erase(std::remove_if(layers.begin(), layers.end(), [](const Layer &l) { return l.area == 0; }),
                 layers.end());
    std::stable_sort(layers.begin(), layers.end(), [](const Layer &a, const Layer &b) { return a.area > b.area; });
    // Maps a colour label to its drawing rank. The labels of dropped layers stay at -1.
    std::vector<int> rankOf(colours.size(), -1);
    for (size_t r = 0; r < layers.size(); ++r)
        rankOf[size_t(layers[r].label)] = int(r);

    PotraceParams params;
    params.p->turdsize = 0; // speckles are already merged, so nothing leaves a hole
    if (options.mode == TraceMode::Spline) {
        // The corner threshold maps linearly from degrees and is capped at 1.3334: 60 degrees
        // gives an alphamax of 0.667, and a splice threshold of 45 gives an opttolerance of 0.2.
        params.p->alphamax = std::clamp(options.cornerThreshold / 90.0, 0.0, 1.3334);
        params.p->opticurve = 1;
        params.p->opttolerance = options.spliceThreshold / 225.0;
    } else {
        // Polygon mode: an alphamax of 0 keeps every vertex a corner, and curve optimisation is
        // off.
        params.p->alphamax = 0.0;
        params.p->opticurve = 0;
    }

    std::vector<Shape> shapes;
    // Reused by every layer as the flood-fill stack; it is empty between fills.
    std::vector<int> stack;
    for (size_t r = 0; r < layers.size(); ++r) {
        const Layer &layer = layers[r];
        // The bitmap covers only the layer's bounding box, so its coordinates are relative to
        // x0,y0. NumberWriter adds the offset back.
        const int bw = layer.x1 - layer.x0 + 1, bh = layer.y1 - layer.y0 + 1;
        const int wordBits = int(sizeof(potrace_word) * 8);
        // dy is the number of words per row: a box 100 pixels wide with 64-bit words needs 2.
        const int dy = (bw + wordBits - 1) / wordBits;
        std::vector<potrace_word> map(size_t(dy) * size_t(bh), 0);
        auto labelAt = [&](int x, int y) {
            return grid.labels[size_t(y + layer.y0) * size_t(w) + size_t(x + layer.x0)];
        };
        auto set = [&](int x, int y) {
            // The leftmost pixel of each word is its most significant bit.
            map[size_t(y) * size_t(dy) + size_t(x / wordBits)] |= potrace_word(1) << (wordBits - 1 - x % wordBits);
        };
        // In cutout mode a layer's bitmap holds its own pixels and nothing else.
        if (options.hierarchy == Hierarchy::Cutout) {
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x)
                    if (labelAt(x, y) == layer.label)
                        set(x, y);
        } else {
            // This layer together with the later layers it touches, so that no seam shows between them;
            // later layers elsewhere are not drawn twice.
            auto above = [&](int x, int y) {
                // Pixels of this layer or of a later-ranked one may join the fill. Empty pixels
                // and earlier layers stop it.
                const int label = labelAt(x, y);
                return label != kTransparent && rankOf[size_t(label)] >= int(r);
            };
            // A fill starts only from this layer's pixels and spreads into later layers reachable
            // from them inside the box.
            std::vector<unsigned char> seen(size_t(bw) * size_t(bh), 0);
            for (int y = 0; y < bh; ++y) {
                for (int x = 0; x < bw; ++x) {
                    if (labelAt(x, y) != layer.label || seen[size_t(y) * size_t(bw) + size_t(x)])
                        continue;
                    seen[size_t(y) * size_t(bw) + size_t(x)] = 1;
                    stack.push_back(y * bw + x);
                    while (!stack.empty()) {
                        const int p = stack.back();
                        stack.pop_back();
                        const int px = p % bw, py = p / bw;
                        set(px, py);
                        const int nx[4] = {px - 1, px + 1, px, px};
                        const int ny[4] = {py, py, py - 1, py + 1};
                        for (int k = 0; k < 4; ++k) {
                            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= bw || ny[k] >= bh)
                                continue;
                            unsigned char &s = seen[size_t(ny[k]) * size_t(bw) + size_t(nx[k])];
                            if (!s && above(nx[k], ny[k])) {
                                s = 1;
                                stack.push_back(ny[k] * bw + nx[k]);
                            }
                        }
                    }
                }
            }
        }
        // Width, height, words per row and the words, in potrace's order.
        potrace_bitmap_t bitmap{bw, bh, dy, map.data()};
        PotraceState state{potrace_trace(params.p, &bitmap)};
        // A null state, or any status other than OK, ends the whole trace with an exception.
        if (!state.s || state.s->status != POTRACE_STATUS_OK)
            throw std::runtime_error("the curve fitting ran out of memory");
        const NumberWriter writer(options.pathPrecision, layer.x0, layer.y0);
        // Shapes are appended layer by layer in rank order, so their order is the drawing order.
        collectShapes(state.s->plist, int(r), options, writer, shapes);
    }

    // The keep-th largest area becomes the cutoff. Shapes above it stay, and of those equal to it
    // only as many as fit, first in drawing order: keep 3 with areas 9, 5, 5, 5 gives cutoff 5 and
    // atCutoff 2, so the 9 and the first two 5s are kept.
    if (int(shapes.size()) > limits.maxShapes) {
        // Keep the largest shapes, in drawing order.
        std::vector<std::int64_t> areas;
        areas.reserve(shapes.size());
        for (const Shape &s : shapes)
            areas.push_back(s.area);
        const size_t keep = size_t(std::max(0, limits.maxShapes));
        std::nth_element(areas.begin(), areas.begin() + std::ptrdiff_t(keep - 1), areas.end(),
                         std::greater<std::int64_t>());
        const std::int64_t cutoff = areas[keep - 1];
        size_t atCutoff = size_t(std::count_if(areas.begin(), areas.begin() + std::ptrdiff_t(keep),
                                               [&](std::int64_t a) { return a == cutoff; }));
        std::vector<Shape> kept;
        kept.reserve(keep);
        for (Shape &s : shapes) {
            if (s.area > cutoff || (s.area == cutoff && atCutoff > 0)) {
                if (s.area == cutoff)
                    --atCutoff;
                kept.push_back(std::move(s));
            }
        }
        shapes = std::move(kept);
    }

    QByteArray svg;
    svg.reserve(1024 + qsizetype(shapes.size()) * 160);
    svg.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // width and height are the source's size while the viewBox is the traced grid's, so a
    // downscaled trace is stretched back to the original size.
    svg.append("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"")
        .append(QByteArray::number(source.width()))
        .append("\" height=\"")
        .append(QByteArray::number(source.height()))
        .append("\" viewBox=\"0 0 ")
        .append(QByteArray::number(w))
        .append(' ')
        .append(QByteArray::number(h))
        .append("\">\n<g fill-rule=\"evenodd\">\n");
    for (const Shape &s : shapes) {
        // s.layer is a rank, so the colour is found through that rank's label.
        svg.append("<path fill=\"")
            .append(hexColour(colours[size_t(layers[size_t(s.layer)].label)]))
            .append("\" d=\"")
            .append(s.d)
            .append("\"/>\n");
    }
    svg.append("</g>\n</svg>\n");
    if (statistics) {
        // The layers counted are those that kept pixels; the shapes are counted after the cap.
        statistics->layers = int(layers.size());
        statistics->shapes = int(shapes.size());
    }
    return svg;
}

} // namespace kv::vtracer
