// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <gtest/gtest.h>

using namespace kv::vtracer;

namespace {

QStringList split(const char *text) {
    // The split is on single spaces with empty parts dropped, so no argument here can hold a
    // space.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The values are those of ProgramTest's kLowRow, which the converter passes, each read back into
// its field.
TEST(VtracerCommandLine, ReadsEveryOptionTheConverterPasses) {
    const auto parsed = parseCommandLine(
        split("--input /a/in.png --output /b/out.svg --filter_speckle 16 --color_precision 4 --mode polygon "
              "--hierarchical cutout --corner_threshold 120 --segment_length 10.0 --splice_threshold 90 "
              "--path_precision 1 --gradient_step 48"));
    // parseCommandLine yields either a CommandLine or an error message; on failure the message is
    // printed.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << qPrintable(std::get<QString>(parsed));
    const CommandLine &line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.input, QStringLiteral("/a/in.png"));
    EXPECT_EQ(line.output, QStringLiteral("/b/out.svg"));
    EXPECT_EQ(line.options.filterSpeckle, 16);
    EXPECT_EQ(line.options.colorPrecision, 4);
    EXPECT_EQ(line.options.mode, TraceMode::Polygon);
    EXPECT_EQ(line.options.hierarchy, Hierarchy::Cutout);
    EXPECT_EQ(line.options.cornerThreshold, 120);
    EXPECT_DOUBLE_EQ(line.options.segmentLength, 10.0);
    EXPECT_EQ(line.options.spliceThreshold, 90);
    EXPECT_EQ(line.options.pathPrecision, 1);
    EXPECT_EQ(line.options.gradientStep, 48);
}

TEST(VtracerCommandLine, DefaultsApplyToOmittedOptions) {
    const auto parsed = parseCommandLine(split("--input a.png --output b.svg --mode spline --segment_length 3.5"));
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
    const TraceOptions &o = std::get<CommandLine>(parsed).options;
    // A default-constructed TraceOptions supplies the expected values, so the test keeps up with
    // any change to the defaults.
    const TraceOptions defaults;
    EXPECT_EQ(o.filterSpeckle, defaults.filterSpeckle);
    EXPECT_EQ(o.hierarchy, defaults.hierarchy);
    EXPECT_EQ(o.mode, TraceMode::Spline);
    EXPECT_DOUBLE_EQ(o.segmentLength, 3.5);
}

TEST(VtracerCommandLine, RejectsWrongCommandLines) {
    struct Case {
        const char *arguments;
        const char *mentions;
    };
    // The cases cover a missing --input or --output, an unknown option, an option with no value,
    // unknown mode and hierarchy words, numbers out of range, a fractional step, NaN, and bare
    // positional arguments; each message must name the option or value at fault.
    const Case cases[] = {
        {"--output b.svg", "--input"},
        {"--input a.png", "--output"},
        {"--input a.png --output b.svg --speed 3", "--speed"},
        {"--input a.png --output b.svg --mode", "--mode"},
        {"--input a.png --output b.svg --mode pixel", "pixel"},
        {"--input a.png --output b.svg --hierarchical layered", "layered"},
        {"--input a.png --output b.svg --color_precision 0", "--color_precision"},
        {"--input a.png --output b.svg --color_precision 9", "--color_precision"},
        {"--input a.png --output b.svg --filter_speckle -1", "--filter_speckle"},
        {"--input a.png --output b.svg --gradient_step 2.5", "--gradient_step"},
        {"--input a.png --output b.svg --segment_length nan", "--segment_length"},
        {"--input a.png --output b.svg --path_precision 12", "--path_precision"},
        {"--input a.png --output b.svg --corner_threshold 181", "--corner_threshold"},
        {"a.png b.svg", "a.png"},
    };
    for (const Case &c : cases) {
        const auto parsed = parseCommandLine(split(c.arguments));
        // ASSERT ends the whole test at the first case that parses successfully.
        ASSERT_TRUE(std::holds_alternative<QString>(parsed)) << c.arguments;
        EXPECT_TRUE(std::get<QString>(parsed).contains(QLatin1String(c.mentions)))
            << c.arguments << " -> " << qPrintable(std::get<QString>(parsed));
    }
}

} // namespace
