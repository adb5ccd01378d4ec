// SPDX-License-Identifier: MIT
#include "Tracer.h"
#include "TraceFixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kv::vtracer;
using kv::test::meanDifference;
using kv::test::renderSvg;

namespace {

// The detailed end used across the tests; lowQuality below sets the same nine fields to coarser
// values.
TraceOptions highQuality() {
    TraceOptions o;
    o.filterSpeckle = 2;
    o.colorPrecision = 8;
    o.gradientStep = 6;
    o.mode = TraceMode::Spline;
    o.hierarchy = Hierarchy::Stacked;
    o.cornerThreshold = 70;
    o.segmentLength = 3.5;
    o.spliceThreshold = 50;
    o.pathPrecision = 6;
    return o;
}

TraceOptions lowQuality() {
    TraceOptions o;
    o.filterSpeckle = 16;
    o.colorPrecision = 4;
    o.gradientStep = 48;
    o.mode = TraceMode::Polygon;
    o.hierarchy = Hierarchy::Cutout;
    o.cornerThreshold = 120;
    o.segmentLength = 10.0;
    o.spliceThreshold = 90;
    o.pathPrecision = 1;
    return o;
}

QColor colourAt(const QImage &image, int x, int y) {
    return QColor::fromRgba(image.pixel(x, y));
}

bool near(const QColor &a, const QColor &b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

TEST(Tracer, FlatLogoIsRedrawnFaithfullyInEveryMode) {
    const QImage logo = kv::test::flatLogo(true);
    struct Case {
        const char *name;
        TraceOptions options;
        double maxDifference;
    };
    // Crossing the helpers tries each hierarchy with each mode, since low quality is polygon and
    // high quality spline.
    TraceOptions stackedPolygon = lowQuality();
    stackedPolygon.hierarchy = Hierarchy::Stacked;
    TraceOptions cutoutSpline = highQuality();
    cutoutSpline.hierarchy = Hierarchy::Cutout;
    for (const Case &c : {Case{"high", highQuality(), 4.0}, Case{"low", lowQuality(), 8.0},
                          Case{"stacked polygon", stackedPolygon, 8.0}, Case{"cutout spline", cutoutSpline, 4.0}}) {
        TraceStatistics stats;
        const QByteArray svg = traceToSvg(logo, c.options, {}, &stats);
        const QImage drawn = renderSvg(svg, logo.size());
        ASSERT_FALSE(drawn.isNull()) << c.name;
        EXPECT_LT(meanDifference(drawn, logo), c.maxDifference) << c.name;
        // White card, ring, ring's white hole, red square, transparent corner.
        EXPECT_TRUE(near(colourAt(drawn, 235, 155), Qt::white, 6)) << c.name;
        // (70, 40) lies 40 pixels above the ring's centre, between the hole's radius 22 and the
        // outer radius 50, so it must be blue; (70, 80) is the hole's centre and (180, 80) the red
        // square's centre.
        EXPECT_TRUE(near(colourAt(drawn, 70, 40), QColor(0x1e, 0x88, 0xe5), 6)) << c.name;
        EXPECT_TRUE(near(colourAt(drawn, 70, 80), Qt::white, 6)) << c.name;
        EXPECT_TRUE(near(colourAt(drawn, 180, 80), QColor(0xe5, 0x39, 0x35), 6)) << c.name;
        // (10, 10) lies inside the 30 x 30 corner cleared to transparent.
        EXPECT_EQ(qAlpha(drawn.pixel(10, 10)), 0) << c.name;
        EXPECT_LE(stats.layers, 6) << c.name;
        EXPECT_LE(stats.shapes, 8) << c.name;
    }
}

TEST(Tracer, DocumentKeepsTheImageSizeAndWritesTheAskedDecimals) {
    const QImage logo = kv::test::flatLogo();
    TraceOptions o = highQuality();
    for (int decimals : {0, 1, 3}) {
        o.pathPrecision = decimals;
        const QString svg = QString::fromUtf8(traceToSvg(logo, o));
        EXPECT_TRUE(svg.contains(QLatin1String("width=\"240\" height=\"160\" viewBox=\"0 0 240 160\"")));
        // Matches a point followed by more digits than asked, e.g. for 1 decimal the pattern
        // \.\d{2,} finds ".25".
        const QRegularExpression tooLong(QStringLiteral("\\.\\d{%1,}").arg(decimals + 1));
        // Only text from the first <g on is checked, so the document header is left out.
        EXPECT_FALSE(tooLong.match(svg.section(QLatin1String("<g"), 1)).hasMatch()) << decimals;
        if (decimals == 0) {
            // With no decimals asked not even a bare trailing point such as "5." may appear, which
            // the pattern above would miss.
            EXPECT_FALSE(svg.section(QLatin1String("<g"), 1).contains(QLatin1Char('.')));
        }
    }
}

TEST(Tracer, LargeImagesAreTracedAtAReducedScaleButKeepTheirSize) {
    // Four times the fixture's width and height, so 16 times its pixels; the limit below equals
    // the fixture's own pixel count.
    const QImage logo = kv::test::flatLogo().scaled(960, 640);
    TraceLimits limits;
    limits.maxTracePixels = 240 * 160;
    const QByteArray svg = traceToSvg(logo, highQuality(), limits);
    // The viewBox shows the trace was made at 240 x 160, while width and height keep the drawn
    // size at 960 x 640.
    EXPECT_TRUE(svg.contains("width=\"960\" height=\"640\" viewBox=\"0 0 240 160\""));
    const QImage drawn = renderSvg(svg, logo.size());
    EXPECT_LT(meanDifference(drawn, logo), 5.0);
}

TEST(Tracer, NoiseStaysWithinTheShapeAndLayerLimits) {
    const QImage photo = kv::test::noisyPhoto(QSize(400, 300));
    TraceLimits limits;
    limits.maxShapes = 300;
    limits.maxLayers = 12;
    for (const TraceOptions &o : {highQuality(), lowQuality()}) {
        TraceStatistics stats;
        const QByteArray svg = traceToSvg(photo, o, limits, &stats);
        EXPECT_LE(stats.shapes, 300);
        EXPECT_LE(stats.layers, 12);
        // Each shape is expected as exactly one path element, tying the statistics to the written
        // document.
        EXPECT_EQ(svg.count("<path"), stats.shapes);
        const QImage drawn = renderSvg(svg, photo.size());
        ASSERT_FALSE(drawn.isNull());
        // Coarse, but still the same picture: no holes (transparent) and colours in the right places.
        EXPECT_LT(meanDifference(drawn, photo), 30.0);
    }
}

TEST(Tracer, SmallSpecklesAreMergedIntoTheirSurroundings) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(10, 10, qRgb(0, 0, 0)); // 1 pixel
    image.setPixel(30, 30, qRgb(0, 0, 0)); // 2 x 2 pixels
    image.setPixel(31, 30, qRgb(0, 0, 0));
    image.setPixel(30, 31, qRgb(0, 0, 0));
    image.setPixel(31, 31, qRgb(0, 0, 0));
    for (int y = 45; y < 55; ++y) // 10 x 10 pixels
        for (int x = 45; x < 55; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    struct Case {
        int speckle;
        int blackShapes;
    };
    // The specks cover 1, 4 and 100 pixels; the expected counts fit a cut below filterSpeckle
    // squared: 2 drops the single pixel (1 < 4), 3 the 2 x 2 (4 < 9), 11 the 10 x 10 (100 < 121).
    for (const Case &c : {Case{1, 3}, Case{2, 2}, Case{3, 1}, Case{11, 0}}) {
        TraceOptions o = highQuality();
        o.filterSpeckle = c.speckle;
        o.hierarchy = Hierarchy::Cutout;
        const QByteArray svg = traceToSvg(image, o);
        EXPECT_EQ(svg.count("fill=\"#000000\""), c.blackShapes) << c.speckle;
    }
}

TEST(Tracer, ColourPrecisionAndGradientStepDecideTheLayers) {
    QImage image(90, 30, QImage::Format_RGB32);
    // The two greys differ only by 8 in red, while the third colour is far from both; each fills a
    // 30-pixel-wide column.
    const QRgb colours[3] = {qRgb(100, 100, 100), qRgb(108, 100, 100), qRgb(200, 30, 30)};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 90; ++x)
            image.setPixel(x, y, colours[x / 30]);
    struct Case {
        int precision;
        int step;
        int layers;
    };
    // A gradient step of 16 exceeds the greys' difference of 8 and joins them, a step of 4 keeps
    // them apart; with step 0 precision decides, and at 4 and 1 the greys are expected to join
    // while the red column stays a layer of its own.
    for (const Case &c : {Case{8, 4, 3}, Case{8, 16, 2}, Case{4, 0, 2}, Case{1, 0, 2}, Case{8, 0, 3}}) {
        TraceOptions o = highQuality();
        o.colorPrecision = c.precision;
        o.gradientStep = c.step;
        TraceStatistics stats;
        traceToSvg(image, o, {}, &stats);
        EXPECT_EQ(stats.layers, c.layers) << c.precision << " " << c.step;
    }
}

} // namespace
