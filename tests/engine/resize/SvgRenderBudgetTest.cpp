// SPDX-License-Identifier: MIT
// The sizes of one drawing share one render budget: a drawing librsvg gives up on, or renders that have used up
// the allowance, fail the rest of the set at once instead of costing their time once per size. The clock is the
// test's own: it moves only when read, by a fixed step, so no verdict depends on the machine's speed.
#include "engine/Errors.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/images/SvgRenderBudget.h"
#include "platform/images/WebPCoder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace kv;

namespace {

// Moves by `step` each time it is read, and counts the reads.
struct SteppingClock {
    std::chrono::steady_clock::duration step{};
    int reads = 0;

    SvgRenderBudget::Clock clock() {
        return [this] { return std::chrono::steady_clock::time_point() + step * ++reads; };
    }
};

// Nine sizes of distinct pixel sizes: nine renders, in this order.
QList<ImageSize> nineSizes() {
    QList<ImageSize> sizes;
    for (const int side : {16, 24, 32, 48, 64, 96, 128, 256, 512}) {
        ImageSize size;
        size.name = QStringLiteral("s%1").arg(side);
        size.width = side;
        size.height = side;
        sizes.append(size);
    }
    return sizes;
}

// Copies of copies of an empty group, twenty levels deep: a million references, which librsvg refuses to render
// once it has followed half a million of them (a second or more of its time, each time it is asked).
QByteArray drawingLibrsvgRefuses() {
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                     R"( width="64" height="64"><defs><g id="g0"/>)";
    for (int level = 1; level <= 20; ++level)
        svg += QStringLiteral(R"(<g id="g%1"><use xlink:href="#g%2"/><use xlink:href="#g%2"/></g>)")
                   .arg(level)
                   .arg(level - 1)
                   .toUtf8();
    return svg + R"(</defs><rect width="64" height="64" fill="red"/><use xlink:href="#g20"/></svg>)";
}

class SvgRenderBudgetTest : public ::testing::Test {
protected:
    // Resizes `drawing` into the nine sizes with renders timed by `clock`; the error it fails with, if any.
    std::optional<ResizeError> resizeNine(const QByteArray& drawing, SteppingClock& clock) {
        const QString path = source.filePath(QStringLiteral("drawing.svg"));
        test::writeFile(path, drawing);
        ResizeSettings settings;
        settings.preset = ResizePreset::Custom;
        settings.outputFormat = ImageFormat::Png;
        settings.outputFolder = out.path();
        settings.customSizes = nineSizes();
        try {
            ImageResizeService(WebPCoder::shared(), clock.clock()).process(path, settings);
        } catch (const ResizeError& error) {
            return error;
        }
        return std::nullopt;
    }
    QStringList written() const {
        QStringList files = QDir(out.filePath(QStringLiteral("drawing-custom"))).entryList(QDir::Files);
        files.sort();
        return files;
    }

    QTemporaryDir source;
    QTemporaryDir out;
};

} // namespace

// The first render librsvg gives up on fails every size of the set: the drawing is rendered once, not nine times.
TEST_F(SvgRenderBudgetTest, ADrawingLibrsvgRefusesFailsTheSetAfterOneRender) {
    SteppingClock clock; // time stands still: only the refusal ends the renders
    const std::optional<ResizeError> error = resizeNine(drawingLibrsvgRefuses(), clock);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ResizeError::Case::CannotRenderSvg);
    EXPECT_EQ(clock.reads, 2); // one render: read as it starts and as it ends
    EXPECT_TRUE(written().isEmpty());
}

// Renders are charged to one allowance for the whole set; the sizes after it is spent fail at once, the ones
// drawn before it stay written, and the set names what it is missing.
TEST_F(SvgRenderBudgetTest, TheSizesOfOneDrawingShareOneAllowance) {
    const QByteArray drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)"
                               R"(<circle cx="32" cy="32" r="30" fill="teal"/></svg>)";
    const struct {
        const char* name;
        std::chrono::steady_clock::duration renderTime;
        int rendered;
    } cases[] = {
        {"instant renders", {}, 9},
        {"each render half the allowance", SvgRenderBudget::allowance / 2, 2},
        {"the first render the whole allowance", SvgRenderBudget::allowance, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(out.path()).removeRecursively() && QDir().mkpath(out.path()));
        SteppingClock clock{c.renderTime}; // read as a render starts and as it ends
        const std::optional<ResizeError> error = resizeNine(drawing, clock);
        EXPECT_EQ(clock.reads, 2 * c.rendered);
        QStringList expected;
        for (const ImageSize& size : nineSizes().mid(0, c.rendered))
            expected << QStringLiteral("drawing_%1.png").arg(size.name);
        expected.sort();
        EXPECT_EQ(written(), expected);
        if (c.rendered == 9) {
            EXPECT_FALSE(error);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), ResizeError::Case::SizesNotMade);
            EXPECT_TRUE(error->message().contains(QLatin1String("s512"))) << error->message().toStdString();
        }
    }
}
