// SPDX-License-Identifier: MIT
// Drawings are read and drawn in a process of their own, held to the memory the decode budget granted: a panic of
// librsvg fails that drawing alone, one that needs more memory than granted asks for more, and one that needs more
// than the whole budget is refused with that reason. Small budgets keep the hostile drawings cheap.
#include "platform/ByteCountFormat.h"
#include "platform/DecodeBudget.h"
#include "platform/Localization.h"
#include "platform/Quitting.h"
#include "platform/images/ImageSource.h"
#include "platform/images/SvgRasterizer.h"
#include "support/SvgFixtures.h"

#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Built with AddressSanitizer, the drawing's process maps the sanitizer's shadow, terabytes of data memory, before
// its limit is set on top of what it holds: the limit then holds nothing back.
#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

const QByteArray plainDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#1e3cdc"/></svg>)";

// What became of one drawing: drawn at `pixels`, or why not.
struct Outcome {
    std::optional<QImage> image;
    QString whyNot;
};
Outcome draw(const QByteArray& document, QSize pixels, DecodeBudget& budget, qint64 renderBytes = 0) {
    Outcome outcome;
    std::optional<SvgRasterizer> drawing =
        SvgRasterizer::fromDocument(document, QStringLiteral("test.svg"), renderBytes, budget, &outcome.whyNot);
    if (!drawing)
        return outcome;
    outcome.image = drawing->render(pixels);
    if (!outcome.image)
        outcome.whyNot = drawing->refusal().value_or(QString());
    return outcome;
}

QString needsMoreThan(const DecodeBudget& budget) {
    return L("reason_drawing_needs_more_memory").arg(formatByteCount(budget.capacity()));
}

TEST(SvgProcess, APanicOfLibrsvgFailsThatDrawingAlone) {
    DecodeBudget budget(qint64(1) << 30, 0);
    const Outcome stopped = draw(test::drawingLibrsvgStopsOn(), QSize(100, 100), budget);
    EXPECT_FALSE(stopped.image);
    EXPECT_EQ(stopped.whyNot, L("reason_drawing_stopped"));
    EXPECT_EQ(budget.largeInFlight(), 0);
    // This process goes on drawing.
    const Outcome drawn = draw(plainDrawing, QSize(40, 20), budget);
    ASSERT_TRUE(drawn.image);
    EXPECT_EQ(drawn.image->pixelColor(20, 10), QColor(0x1e, 0x3c, 0xdc));

    // Read as an image, by content, it fails with the same reason.
    const std::optional<ImageSource> source = ImageSource::fromData(test::drawingLibrsvgStopsOn());
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->decodeFirstImage());
    EXPECT_EQ(source->whyNotDecoded(), L("reason_drawing_stopped"));
}

// Whatever the first guess of their memory missed, drawings that need more than the whole budget are refused with
// that reason, and give back all they held.
TEST(SvgProcess, DrawingsOverTheWholeBudgetAreRefused) {
    if (sanitized)
        GTEST_SKIP() << "memory limits are checked in the build without AddressSanitizer";
    struct Case {
        const char* name;
        QByteArray document;
    };
    const Case cases[] = {
        {"entities expanding to a million elements", test::entityExpandingDrawing()},
        {"a gigabyte of gzip-compressed spaces", test::gzippedDrawingWithSpaces(qint64(1) << 30)},
    };
    DecodeBudget budget(qint64(16) << 20, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = draw(c.document, QSize(100, 100), budget);
        EXPECT_FALSE(outcome.image);
        EXPECT_EQ(outcome.whyNot, needsMoreThan(budget));
        EXPECT_EQ(budget.largeInFlight(), 0);
    }
}

// A render larger than its share leaves room for: it asks for more and is drawn; a size cairo cannot draw fails alone.
TEST(SvgProcess, ADrawingThatNeedsMoreThanItsShareGetsMore) {
    if (sanitized)
        GTEST_SKIP() << "memory limits are checked in the build without AddressSanitizer";
    DecodeBudget budget(qint64(2) << 30, 0);
    std::optional<SvgRasterizer> drawing =
        SvgRasterizer::fromDocument(plainDrawing, QStringLiteral("plain.svg"), 0, budget);
    ASSERT_TRUE(drawing);
    const qint64 firstShare = budget.largeInFlight();
    // Four bytes a pixel, 256 MB: over what the first share, asked for no render at all, lets it take.
    const std::optional<QImage> large = drawing->render(QSize(8000, 8000));
    ASSERT_TRUE(large);
    EXPECT_GT(budget.largeInFlight(), firstShare);
    EXPECT_EQ(large->pixelColor(0, 0), QColor(0x1e, 0x3c, 0xdc));
    EXPECT_EQ(large->pixelColor(7999, 7999), QColor(0x1e, 0x3c, 0xdc));
    EXPECT_FALSE(drawing->refusal());
    EXPECT_FALSE(drawing->render(QSize(40000, 10)));
    const std::optional<QImage> small = drawing->render(QSize(40, 20));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelColor(39, 19), QColor(0x1e, 0x3c, 0xdc));
    drawing.reset();
    EXPECT_EQ(budget.largeInFlight(), 0);
}

// Once this process stops writing, a drawing's process is stopped rather than asked for more, and the job counts
// as cut short.
TEST(SvgProcess, QuittingStopsTheDrawingsProcess) {
    DecodeBudget budget(qint64(1) << 30, 0);
    std::optional<SvgRasterizer> drawing = SvgRasterizer::fromDocument(plainDrawing, QStringLiteral("plain.svg"), 0, budget);
    ASSERT_TRUE(drawing);
    const quitting::RefusalWatch watch;
    QThreadPool idle;
    quitting::stopNow(idle, std::chrono::milliseconds(0));
    const std::optional<QImage> image = drawing->render(QSize(40, 20));
    quitting::resetForTests();
    EXPECT_FALSE(image);
    EXPECT_EQ(drawing->refusal(), L("reason_program_stopped_quitting").arg(QStringLiteral("svgrender")));
    EXPECT_TRUE(watch.refused());
}

TEST(SvgProcess, AMissingProgramFailsWithItsReason) {
    QTemporaryDir folder;
    SvgRasterizer::setProgram(folder.filePath(QStringLiteral("svgrender")));
    DecodeBudget budget(qint64(1) << 30, 0);
    const Outcome outcome = draw(plainDrawing, QSize(40, 20), budget);
    SvgRasterizer::setProgram(QStringLiteral(KV_BUILD_DIR "/Resources/Tools/svgrender"));
    EXPECT_FALSE(outcome.image);
    EXPECT_TRUE(outcome.whyNot.startsWith(L("reason_program_not_started").arg(QStringLiteral("svgrender"), QString())
                                              .chopped(1)))
        << outcome.whyNot.toStdString();
    EXPECT_EQ(budget.largeInFlight(), 0);
}

} // namespace
} // namespace kv
