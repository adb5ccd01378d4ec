// SPDX-License-Identifier: MIT
#include "engine/conversion/VtracerService.h"
#include "platform/Localization.h"
#include "support/FakeTools.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using kv::VtracerError;
using kv::VtracerParameters;
using kv::VtracerService;
using namespace kv::test;
using namespace std::chrono_literals;

namespace {

// Builds one expected parameter set with the arguments in the same order as the fields, so each
// band's table row reads on a single line.
VtracerParameters row(int speckle, int precision, const char *mode, const char *hierarchical, int corner,
                      double segment, int splice, int pathPrecision, int gradient) {
    // Brace-initialisation needs VtracerParameters to take its fields in this order: speckle,
    // colour precision, mode, hierarchy, corner, segment, splice, path precision, gradient. The
    // argument vectors below show the same order.
    return {
        speckle,       precision, QString::fromLatin1(mode), QString::fromLatin1(hierarchical), corner, segment, splice,
        pathPrecision, gradient};
}

// Each band is checked at both of its edges. 95 and above gives best, 85 up to 95 gives high, 70
// up to 85 gives good, 50 up to 70 gives medium, 30 up to 50 gives low, and anything below 30
// gives lowest. Values over 100 and NaN must still land in best.
TEST(VtracerParametersTest, QualityPicksItsBand) {
    const VtracerParameters best = row(1, 8, "spline", "stacked", 60, 3.5, 45, 8, 4);
    const VtracerParameters high = row(2, 8, "spline", "stacked", 70, 3.5, 50, 6, 6);
    const VtracerParameters good = row(4, 7, "spline", "stacked", 80, 4.0, 60, 4, 16);
    const VtracerParameters medium = row(6, 6, "spline", "stacked", 90, 6.0, 70, 3, 24);
    const VtracerParameters low = row(10, 5, "polygon", "cutout", 100, 10.0, 80, 2, 32);
    const VtracerParameters lowest = row(16, 4, "polygon", "cutout", 120, 10.0, 90, 1, 48);
    // The expected rows are held by reference, so the cases array only points at the named locals
    // above and must not outlive them.
    const struct {
        double quality;
        const VtracerParameters &expected;
    } cases[] = {
        {150, best},     {100, best},  {95, best},    {std::numeric_limits<double>::quiet_NaN(), best},
        {94.9, high},    {85, high},   {84.99, good}, {70, good},
        {69.9, medium},  {50, medium}, {49.9, low},   {30, low},
        {29.99, lowest}, {0, lowest},  {-1, lowest},
    };
    // The quality is streamed into the failure message, so a wrong band names the input that chose
    // it.
    for (const auto &c : cases)
        EXPECT_EQ(VtracerService::parameters(c.quality), c.expected) << c.quality;
}

// The two full vectors fix the flag order and each value's text: 90 falls in the high band
// (speckle 2, corner 70) and 75 in the good band (speckle 4, corner 80).
TEST(VtracerParametersTest, ArgumentVectorsAt90And75) {
    const QString in = QStringLiteral("/in/a.png"), out = QStringLiteral("/out/a.svg");
    EXPECT_EQ(VtracerService::arguments(in, out, VtracerService::parameters(90)), (QStringList{"--input",
                                                                                               in,
                                                                                               "--output",
                                                                                               out,
                                                                                               "--filter_speckle",
                                                                                               "2",
                                                                                               "--color_precision",
                                                                                               "8",
                                                                                               "--mode",
                                                                                               "spline",
                                                                                               "--hierarchical",
                                                                                               "stacked",
                                                                                               "--corner_threshold",
                                                                                               "70",
                                                                                               "--segment_length",
                                                                                               "3.5",
                                                                                               "--splice_threshold",
                                                                                               "50",
                                                                                               "--path_precision",
                                                                                               "6",
                                                                                               "--gradient_step",
                                                                                               "6"}));
    // The good band's segment length of 4.0 must come out as "4.0", not "4", so whole numbers keep
    // their fractional digit.
    EXPECT_EQ(VtracerService::arguments(in, out, VtracerService::parameters(75)), (QStringList{"--input",
                                                                                               in,
                                                                                               "--output",
                                                                                               out,
                                                                                               "--filter_speckle",
                                                                                               "4",
                                                                                               "--color_precision",
                                                                                               "7",
                                                                                               "--mode",
                                                                                               "spline",
                                                                                               "--hierarchical",
                                                                                               "stacked",
                                                                                               "--corner_threshold",
                                                                                               "80",
                                                                                               "--segment_length",
                                                                                               "4.0",
                                                                                               "--splice_threshold",
                                                                                               "60",
                                                                                               "--path_precision",
                                                                                               "4",
                                                                                               "--gradient_step",
                                                                                               "16"}));
    // Every band passes 22 arguments, the segment length always with a fractional part.
    for (double q : {100.0, 90.0, 75.0, 60.0, 40.0, 10.0}) {
        // 22 arguments means eleven flag/value pairs: input, output and the nine parameters, each
        // followed by its value.
        const QStringList arguments = VtracerService::arguments(in, out, VtracerService::parameters(q));
        EXPECT_EQ(arguments.size(), 22) << q;
        // indexOf finds the flag, and the entry after it is that flag's value. For example, 3.5
        // must print as "3.5" and 10.0 as "10.0".
        EXPECT_TRUE(arguments.at(arguments.indexOf(QStringLiteral("--segment_length")) + 1).contains(QLatin1Char('.')))
            << q;
    }
    // gradientStep is optional. Once it is cleared, the whole flag must disappear rather than be
    // passed with an empty value.
    VtracerParameters noGradient = VtracerService::parameters(90);
    noGradient.gradientStep.reset();
    EXPECT_FALSE(VtracerService::arguments(in, out, noGradient).contains(QStringLiteral("--gradient_step")));
}

// Each error case maps to a fixed localisation key, and message() must give the same text that
// looking up that key through kv::L gives.
TEST(VtracerErrorTest, EveryCaseHasItsOwnKey) {
    using Case = VtracerError::Case;
    EXPECT_STREQ(VtracerError::key(Case::VtracerNotFound), "error_vtracer_not_found");
    EXPECT_STREQ(VtracerError::key(Case::VtracerFailed), "error_vtracer_failed");
    EXPECT_STREQ(VtracerError::key(Case::InvalidInput), "error_invalid_input");
    EXPECT_STREQ(VtracerError::key(Case::CannotCreateOutput), "error_cannot_create_output");
    EXPECT_EQ(VtracerError(Case::VtracerFailed).message(), kv::L("error_vtracer_failed"));
}

// A resources folder holding a fake vtracer made of a small shell script.
class VtracerServiceTest : public ::testing::Test {
protected:
    // The ASSERTs in SetUp end the test before any case runs without its folders. The input's
    // bytes are never read by the fake tool. The output sits two folders deep in folders that do
    // not exist yet, so tests can see whether the service creates them.
    void SetUp() override {
        ASSERT_TRUE(tools.isValid());
        ASSERT_TRUE(work.isValid());
        input = work.filePath(QStringLiteral("in.png"));
        writeFile(input, "png bytes");
        output = work.filePath(QStringLiteral("out/deeper/result.svg"));
    }

    // $4 is the output path.
    void installTool(const QString &relativePath, const QByteArray &body) const { tools.install(relativePath, body); }
    // Each call builds a new service over the fake resources folder. The default 60 second limit
    // is far longer than any script here needs; only the hang test passes a shorter one.
    VtracerService service(std::chrono::milliseconds limit = 60s) const {
        return VtracerService(tools.resources(), limit);
    }
    // Returns nullopt when vectorize succeeds, after also checking that it returns the output
    // path. When a VtracerError is thrown, it returns that error's kind instead. Any other
    // exception escapes and fails the test.
    std::optional<VtracerError::Case> run(double quality = 90, std::chrono::milliseconds limit = 60s) const {
        try {
            EXPECT_EQ(service(limit).vectorize(input, output, quality), output);
            return std::nullopt;
        } catch (const VtracerError &error) {
            return error.kind();
        }
    }

    // tools owns the resources folder and records the arguments the fake program received. work
    // holds the input and output files and is removed with the fixture.
    FakeTools tools;
    QTemporaryDir work;
    QString input;
    QString output;
};

// The fake writes to its fourth argument, so a file appearing at the output shows the output path
// was passed in that position. The recorded arguments must equal the vector arguments() builds for
// the same band.
TEST_F(VtracerServiceTest, RunsTheProgramWithTheBandOfTheQuality) {
    installTool(QStringLiteral("Tools/vtracer"), "echo '<svg/>' > \"$4\"\n");
    EXPECT_EQ(run(75), std::nullopt);
    EXPECT_EQ(readFile(output), QByteArray("<svg/>\n"));
    EXPECT_EQ(tools.recordedArguments(), VtracerService::arguments(input, output, VtracerService::parameters(75)));
}

// Maps each way the program can end to an outcome. Status 0 without an output file gives
// CannotCreateOutput. Any nonzero status, or a kill by a signal, gives VtracerFailed even when an
// output was written. A failure prints one "vtracer error: " line on stdout holding the error
// output, with line breaks escaped. Error output that is not UTF-8 prints nothing.
TEST_F(VtracerServiceTest, TurnsEachOutcomeIntoItsError) {
    using Case = VtracerError::Case;
    const struct {
        const char *name;
        QByteArray body;
        std::optional<Case> expected;
        const char *printed; // the diagnostic line, or nothing
    } cases[] = {
        {"writes the output", "echo '<svg/>' > \"$4\"\n", std::nullopt, nullptr},
        {"status 0, no output", "exit 0\n", Case::CannotCreateOutput, nullptr},
        {"status 1 with a message", "echo 'bad input' >&2\nexit 1\n", Case::VtracerFailed,
         "vtracer error: bad input\\n\n"}, // the program's line break escaped: one diagnostic line
        {"status 1, silent", "exit 1\n", Case::VtracerFailed, "vtracer error: \n"},
        {"status 2 after writing", "echo '<svg/>' > \"$4\"\nexit 2\n", Case::VtracerFailed, "vtracer error: \n"},
        {"killed by a signal", "kill -9 $$\n", Case::VtracerFailed, "vtracer error: \n"},
        {"error output not UTF-8", "printf '\\377\\376' >&2\nexit 3\n", Case::VtracerFailed, ""},
    };
    // The output is removed before each case, so a file left by an earlier case cannot make a
    // silent exit look like a success.
    for (const auto &c : cases) {
        QFile::remove(output);
        installTool(QStringLiteral("Tools/vtracer"), c.body);
        // Each capture is read back before the next case starts capturing, so every printed string
        // belongs to one case only.
        testing::internal::CaptureStdout();
        const auto outcome = run();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(outcome, c.expected) << c.name;
        // A null printed field and an empty one are checked the same way: nothing may reach
        // stdout.
        if (c.printed)
            EXPECT_EQ(printed, std::string(c.printed)) << c.name;
        else
            EXPECT_EQ(printed, "") << c.name;
    }
}

// With no program installed, the service must report VtracerNotFound before it creates the output
// folder. A plain file written in the tool's place is found but cannot run. That gives
// VtracerFailed with nothing printed, and by then the output folder exists, which shows the folder
// is made before the start is attempted.
TEST_F(VtracerServiceTest, MissingOrUnstartableProgram) {
    EXPECT_EQ(run(), VtracerError::Case::VtracerNotFound);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(output).absolutePath())) << "nothing is created";

    writeFile(tools.filePath(QStringLiteral("Tools/vtracer")), "not executable");
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(), VtracerError::Case::VtracerFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(QFileInfo(QFileInfo(output).absolutePath()).isDir()) << "the output folder is made first";
}

// A vtracer at the top of the resources folder is used when Tools has none. Once Tools/vtracer
// exists as well, it is the one that runs.
TEST_F(VtracerServiceTest, ToolsFolderComesBeforeTheTopOfTheResources) {
    installTool(QStringLiteral("vtracer"), "echo top > \"$4\"\n");
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(readFile(output), QByteArray("top\n"));
    installTool(QStringLiteral("Tools/vtracer"), "echo tools > \"$4\"\n");
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(readFile(output), QByteArray("tools\n"));
}

// exec turns the shell into sleep itself, so the process the service must stop is the sleeping
// one. With a 300 ms limit against a 30 second sleep, the test only finishes quickly if the
// service stops it, and that timeout is reported as VtracerFailed.
TEST_F(VtracerServiceTest, AProgramThatHangsIsStoppedAtTheTimeLimit) {
    installTool(QStringLiteral("Tools/vtracer"), "exec sleep 30\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(90, 300ms), VtracerError::Case::VtracerFailed);
    // The capture is only drained here, so any diagnostic line does not leak into the test log;
    // its text is not checked.
    testing::internal::GetCapturedStdout();
}

} // namespace
