// SPDX-License-Identifier: MIT
#include "engine/resize/ResizeGeometry.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kv::ImageSize;
using kv::ResizeMode;

namespace {

// Builds a size entry under the fixed name "s". Any side or scale left unset stays absent, and the
// cases below show targetSize then derives it from the source.
ImageSize sized(std::optional<std::int64_t> w, std::optional<std::int64_t> h, std::optional<double> scale = {}) {
    ImageSize size;
    size.name = "s";
    size.width = w;
    size.height = h;
    size.scale = scale;
    return size;
}

constexpr auto none = std::nullopt;
// These infinity and NaN values feed the scale cases that must be refused because they are not
// finite.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Each row has a source of sw by sh and the largest scale in the list. A given scale s yields
// source × s / largest, truncated. For example, "image set @2x" on 300×200 with largest 3 gives
// 200 and 133.33, so 133. A single given side keeps the source's ratio and rounds up, so width 3
// on 1000×500 gives 1.5, then 2. A scale below 1 counts as 1 while largest is kept, so 800 × 1 /
// 0.5 gives 1600.
TEST(ResizeGeometry, TargetSizes) {
    const struct {
        const char* what;
        ImageSize size;
        // sw and sh are the source's width and height as doubles, and largest is the list's
        // largest scale, used as the divisor.
        double sw, sh, largest;
        QSize expected; // empty: refused as an invalid size
    } cases[] = {
        {"both sides as given", sized(40, 30), 1000, 500, 3, {40, 30}},
        {"width only", sized(100, none), 1000, 500, 3, {100, 50}},
        {"height only", sized(none, 25), 1000, 500, 3, {50, 25}},
        {"1.5 rounds up", sized(3, none), 1000, 500, 3, {3, 2}},
        {"0.5 rounds up", sized(2, none), 4, 1, 3, {2, 1}},
        {"0.1 is raised to 1", sized(100, none), 1000, 1, 3, {100, 1}},
        {"width only, sideless source keeps it", sized(512, none), 1024, 1024, 3, {512, 512}},
        {"scale 1 of 3 truncates", sized(none, none, 1.0), 100, 100, 3, {33, 33}},
        {"scale 2 of 3 truncates", sized(none, none, 2.0), 100, 100, 3, {66, 66}},
        {"scale 3 of 3", sized(none, none, 3.0), 100, 100, 3, {100, 100}},
        {"image set @2x", sized(none, none, 2.0), 300, 200, 3, {200, 133}},
        {"vector 64x32 at 1 of 3", sized(none, none, 1.0), 64, 32, 3, {21, 10}},
        {"scale below 1 counts as 1", sized(none, none, 0.5), 800, 600, 2, {400, 300}},
        {"only scale 0.5 in the list", sized(none, none, 0.5), 800, 600, 0.5, {1600, 1200}},
        {"scaled side raised to 1", sized(none, none, 1.0), 2, 2, 3, {1, 1}},
        {"no values: the source's size", sized(none, none), 1000, 500, 3, {1000, 500}},
        {"largest side allowed", sized(16384, 16384), 10, 10, 3, {16384, 16384}},
        {"width 0", sized(0, 10), 100, 100, 3, {}},
        {"negative height", sized(10, -5), 100, 100, 3, {}},
        {"width too large", sized(16385, none), 100, 100, 3, {}},
        {"huge given side", sized(std::numeric_limits<std::int64_t>::max(), 1), 100, 100, 3, {}},
        {"computed height too large", sized(100, none), 1, 1000, 3, {}},
        {"computed width overflows", sized(none, 16384), 1e300, 1, 3, {}},
        {"scale not finite", sized(none, none, notANumber), 100, 100, 3, {}},
        {"scale infinite", sized(none, none, inf), 100, 100, 3, {}},
        {"scale zero", sized(none, none, 0.0), 100, 100, 3, {}},
        {"scale negative", sized(none, none, -2.0), 100, 100, 3, {}},
        {"scale over 100", sized(none, none, 101.0), 100, 100, 3, {}},
        {"scale result too large", sized(none, none, 100.0), 1000, 1000, 1, {}},
        {"tiny largest scale", sized(none, none, 1e-300), 100, 100, 1e-300, {}},
        {"source over the decode limits", sized(none, none), 70000, 10, 3, {}},
        {"source over a typed side's bound keeps its size", sized(none, none), 20000, 10, 3, {20000, 10}},
    };
    // The loop runs the refusal cases and the success cases together. SCOPED_TRACE labels any
    // failure with the row's description.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.expected.isEmpty()) {
            // A refusal must come as a ResizeError of kind InvalidSize. A returned size is
            // reported with its value, and any other exception type escapes and fails the test.
            try {
                const QSize got = kv::targetSize(c.size, c.sw, c.sh, c.largest);
                ADD_FAILURE() << "expected a refusal, got " << got.width() << "x" << got.height();
            } catch (const kv::ResizeError& error) {
                EXPECT_EQ(error.kind(), kv::ResizeError::Case::InvalidSize);
            }
        } else {
            EXPECT_EQ(kv::targetSize(c.size, c.sw, c.sh, c.largest), c.expected);
        }
    }
}

// With no scales, or only unusable ones, largestScale falls back to 3.0, as the first and last
// checks show. NaN, infinity, 1e9, zero and negative scales are skipped, and 1.5 wins over them.
TEST(ResizeGeometry, LargestScaleIgnoresUnusableScales) {
    EXPECT_EQ(kv::largestScale({sized(10, 10), sized(none, 20)}), 3.0);
    EXPECT_EQ(kv::largestScale({sized(none, none, 0.5), sized(none, none, 2.0)}), 2.0);
    EXPECT_EQ(kv::largestScale({sized(none, none, notANumber), sized(none, none, inf), sized(none, none, 1e9),
                                sized(none, none, 1.5)}),
              1.5);
    EXPECT_EQ(kv::largestScale({sized(none, none, -1.0), sized(none, none, 0.0)}), 3.0);
}

TEST(ResizeGeometry, PlacementRectangles) {
    const struct {
        double sw, sh;
        int W, H;
        ResizeMode mode;
        QRectF expected;
    } cases[] = {
        {200, 100, 100, 100, ResizeMode::Fit, {0, 25, 100, 50}},
        {200, 100, 100, 100, ResizeMode::Fill, {-50, 0, 200, 100}},
        {200, 100, 100, 100, ResizeMode::Stretch, {0, 0, 100, 100}},
        {100, 200, 100, 100, ResizeMode::Fit, {25, 0, 50, 100}},
        {100, 200, 100, 100, ResizeMode::Fill, {0, -50, 100, 200}},
        {1000, 500, 48, 48, ResizeMode::Fit, {0, 12, 48, 24}},
        {1000, 500, 48, 48, ResizeMode::Fill, {-24, 0, 96, 48}},
        {50, 50, 200, 100, ResizeMode::Fit, {50, 0, 100, 100}},
        {50, 50, 200, 100, ResizeMode::Fill, {0, -50, 200, 200}},
        {0, 0, 64, 32, ResizeMode::Fit, {0, 0, 64, 32}},
        {-3, 10, 64, 32, ResizeMode::Fill, {0, 0, 64, 32}},
        // Truncated sides leave the fitted image less than a pixel short: it covers the canvas.
        {4000, 3000, 1333, 1000, ResizeMode::Fit, {0, 0, 1333, 1000}}, // 999.75 high
        {3000, 2000, 1000, 666, ResizeMode::Fit, {0, 0, 1000, 666}},   // 999 wide
        {3000, 2000, 1000, 667, ResizeMode::Fit, {0, 0, 1000, 667}},   // 666.67 high
        // A pixel or more short: centred with bands.
        {3000, 2000, 1000, 668, ResizeMode::Fit, {0, 2.0 / 3.0, 1000, 2000.0 / 3.0}},
        {300, 200, 101, 67, ResizeMode::Fit, {0, 0, 101, 67}},
        {300, 200, 102, 67, ResizeMode::Fit, {0.75, 0, 100.5, 67}},
        // The side computed from the other is what tells: 200 / 3 is within a pixel of an image set's 66, though
        // 3 x 66 falls two pixels short of its 200.
        {300, 100, 200, 66, ResizeMode::Fit, {0, 0, 200, 66}},
        {100, 300, 66, 200, ResizeMode::Fit, {0, 0, 66, 200}},
        {300, 100, 100, 33, ResizeMode::Fit, {0, 0, 100, 33}},
        {301, 97, 200, 64, ResizeMode::Fit, {0, 0, 200, 64}},
        {300, 100, 200, 68, ResizeMode::Fit, {0, 0.6666666666666667, 200, 66.66666666666667}},
        {300, 100, 200, 200, ResizeMode::Fit, {0, 66.66666666666667, 200, 66.66666666666667}},
        // Under a pixel but over 1% of the side is a stretch that shows: a small canvas gets bands.
        {200, 100, 3, 1, ResizeMode::Fit, {0.5, 0, 2, 1}},
        {100, 200, 1, 3, ResizeMode::Fit, {0, 0.5, 1, 2}},
        {300, 200, 1, 1, ResizeMode::Fit, {0, 1.0 / 6.0, 1, 2.0 / 3.0}},
        {200, 100, 81, 40, ResizeMode::Fit, {0.5, 0, 80, 40}},  // 40.5 high: 1.2% over
        {200, 100, 201, 100, ResizeMode::Fit, {0, 0, 201, 100}}, // 100.5 high: 0.5% over
        {1000, 999, 1, 1, ResizeMode::Fit, {0, 0, 1, 1}},
        {40000, 10001, 4000, 1000, ResizeMode::Fit, {0, 0, 4000, 1000}},
    };
    // Offsets such as 2/3 have no exact binary form, so each edge is compared within 1e-9 rather
    // than by QRectF equality.
    for (const auto& c : cases) {
        const QRectF got = kv::placementRect(c.sw, c.sh, c.W, c.H, c.mode);
        EXPECT_NEAR(got.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(got.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-9);
    }
}

// Only the directory and the last extension are removed. A name that begins with a dot is kept
// whole, and dots in the directory part are ignored.
TEST(ResizeGeometry, BaseNames) {
    EXPECT_EQ(kv::baseName("/a/photo.large.png"), QString("photo.large"));
    EXPECT_EQ(kv::baseName("/a/logo"), QString("logo"));
    EXPECT_EQ(kv::baseName("/a/.png"), QString(".png"));
    EXPECT_EQ(kv::baseName("/a.b/name.svg"), QString("name"));
}
