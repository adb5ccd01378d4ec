// SPDX-License-Identifier: MIT
#include "engine/Errors.h"
#include "engine/compression/PngquantService.h"
#include "platform/Localization.h"
#include "support/FakeTools.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kv::CompressionError;
using kv::PngquantService;
using namespace kv::test;
using namespace std::chrono_literals;

namespace {

TEST(PngquantQualityRange, MapsQualityOntoBands) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double quality;
        PngquantService::QualityRange range;
    } cases[] = {
        {150, {80, 100}}, {100, {80, 100}}, {90, {80, 100}}, {89.99, {70, 90}}, {80, {70, 90}},
        {70, {70, 90}},   {69.9, {50, 80}}, {50, {50, 80}},  {30, {30, 70}},    {29.9, {20, 60}},
        {0, {20, 60}},    {-5, {20, 60}},   {nan, {80, 100}},
    };
    for (const auto& c : cases) {
        const auto range = PngquantService::qualityRange(c.quality);
        EXPECT_EQ(range.lower, c.range.lower) << c.quality;
        EXPECT_EQ(range.upper, c.range.upper) << c.quality;
    }
}

// The smallest bytes the service takes for a finished PNG: the signature and the closing chunk. The fake tools
// copy it from input to output.
const QByteArray pngBytes("\x89PNG\r\n\x1A\nbody\0\0\0\0IEND\xAE\x42\x60\x82", 24);

// A resources folder holding a fake pngquant made of a small shell script.
class PngquantServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tools.isValid());
        ASSERT_TRUE(work.isValid());
        input = work.filePath(QStringLiteral("in.png"));
        writeFile(input, pngBytes);
        output = work.filePath(QStringLiteral("out/deeper/result.png"));
    }

    QString toolPath() const { return tools.filePath(QStringLiteral("Tools/pngquant")); }
    // The script sees the arguments as $1..$7.
    void installTool(const QByteArray& body) const { tools.install(QStringLiteral("Tools/pngquant"), body); }
    PngquantService service(std::chrono::milliseconds limit = 60s) const {
        return PngquantService(tools.resources(), limit);
    }
    // Runs the service and returns the error case it threw, or nothing when it succeeded.
    std::optional<CompressionError::Case> run(std::chrono::milliseconds limit = 60s) const {
        try {
            EXPECT_EQ(service(limit).compress(input, output, 70, 90), output);
            return std::nullopt;
        } catch (const CompressionError& error) {
            return error.kind();
        }
    }

    FakeTools tools;
    QTemporaryDir work;
    QString input;
    QString output;
};

TEST_F(PngquantServiceTest, PassesQualityRangeOutputAndAbsolutePaths) {
    installTool("cp \"$7\" \"$3\"\n");
    // A relative input whose name could pass for an option reaches the program as an absolute path.
    const QString optionLike = work.filePath(QStringLiteral("-q.png"));
    writeFile(optionLike, pngBytes);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const QString written = service().compress(QStringLiteral("-q.png"), output, 70, 90);
    QDir::setCurrent(previous);

    EXPECT_EQ(written, output);
    EXPECT_EQ(tools.recordedArguments(), (QStringList{"--quality=70-90", "--output", QFileInfo(output).absoluteFilePath(),
                                                "--force", "--speed=3", "--strip",
                                                QFileInfo(optionLike).absoluteFilePath()}));
    EXPECT_EQ(readFile(output), pngBytes);
}

// Jobs already run one per core; the program must not start a thread per core of its own on top.
TEST_F(PngquantServiceTest, RunsWithOneOpenMpThreadWhateverTheParentSays) {
    installTool("printf '%s' \"$OMP_NUM_THREADS\" > \"$(dirname \"$0\")/threads\"\ncp \"$7\" \"$3\"\n");
    const ScopedEnvironment manyThreads("OMP_NUM_THREADS", "8");
    EXPECT_EQ(run(), std::nullopt);
    EXPECT_EQ(readFile(tools.filePath(QStringLiteral("Tools/threads"))), QByteArray("1"));
}

TEST_F(PngquantServiceTest, ExitStatusesBecomeResultsOrErrors) {
    using Case = CompressionError::Case;
    const struct {
        const char* name;
        QByteArray body;
        std::optional<Case> expected;
    } cases[] = {
        {"success with output", "cp \"$7\" \"$3\"\nexit 0\n", std::nullopt},
        {"success without output", "exit 0\n", Case::PngquantFailed},
        // A full disk: the program reports success over an empty or cut-off file.
        {"success with an empty output", ": > \"$3\"\n", Case::PngquantFailed},
        {"success with a cut-off output", "head -c 20 \"$7\" > \"$3\"\n", Case::PngquantFailed},
        {"file too large", "exit 98\n", Case::PngquantFileTooLarge},
        {"quality too low", "exit 99\n", Case::PngquantQualityTooLow},
        // Far more error output than a pipe holds: the run must neither block nor fail to end.
        {"failure with 1 MiB of error output", "head -c 1048576 /dev/zero | tr '\\0' x >&2\nexit 2\n",
         Case::PngquantFailed},
        {"killed by a signal", "kill -9 $$\n", Case::PngquantFailed},
    };
    for (const auto& c : cases) {
        QFile::remove(output);
        installTool(c.body);
        EXPECT_EQ(run(), c.expected) << c.name;
    }
    // The output folder is made before the program runs, even when the run fails.
    EXPECT_TRUE(QFileInfo(output).absoluteDir().exists());
}

// A person is told what went wrong, never pngquant's status number; refusals of its reader are told apart, for
// callers that can give it the picture another way.
TEST_F(PngquantServiceTest, FailuresAreToldInWordsNeverByStatus) {
    const struct {
        int status;
        const char* reason; // the text's key
        bool readingRefused;
    } cases[] = {
        {2, "reason_pngquant_reading_refused", true},   {25, "reason_pngquant_reading_refused", true},
        {26, "reason_pngquant_reading_refused", true},  {15, "reason_pngquant_not_written", false},
        {16, "reason_pngquant_not_written", false},     {17, "reason_pngquant_out_of_memory", false},
        {24, "reason_pngquant_out_of_memory", false},   {1, "reason_pngquant_own_error", false},
        {4, "reason_pngquant_own_error", false},        {18, "reason_pngquant_own_error", false},
        {35, "reason_pngquant_own_error", false},       {3, "reason_pngquant_own_error", false},
        {127, "reason_pngquant_own_error", false},
    };
    for (const auto& c : cases) {
        installTool("exit " + QByteArray::number(c.status) + "\n");
        try {
            service().compress(input, output, 70, 90);
            ADD_FAILURE() << c.status;
        } catch (const CompressionError& error) {
            EXPECT_EQ(error.kind(), CompressionError::Case::PngquantFailed) << c.status;
            EXPECT_EQ(error.reason(), kv::L(c.reason)) << c.status;
            EXPECT_FALSE(error.message().contains(QString::number(c.status))) << error.message().toStdString();
            EXPECT_EQ(dynamic_cast<const kv::PngquantReadingRefused*>(&error) != nullptr, c.readingRefused)
                << c.status;
        }
    }
}

TEST_F(PngquantServiceTest, ProgramThatCannotRunFails) {
    writeFile(toolPath(), "#!/bin/sh\nexit 0\n"); // not executable
    EXPECT_EQ(run(), CompressionError::Case::PngquantFailed);
}

TEST_F(PngquantServiceTest, MissingProgramIsNotFoundAndCreatesNothing) {
    EXPECT_EQ(run(), CompressionError::Case::PngquantNotFound);
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("out"))));
}

TEST_F(PngquantServiceTest, RunPastTheTimeLimitIsKilledAndFails) {
    installTool("exec sleep 60\n");
    EXPECT_EQ(run(300ms), CompressionError::Case::PngquantFailed);
}

TEST_F(PngquantServiceTest, PrintsErrorOutputOnlyWhenItIsText) {
    const struct {
        QByteArray body;
        std::string expectedOutput;
    } cases[] = {
        {"printf 'bad input' >&2\nexit 2\n", "pngquant error: bad input\n"},
        {"exit 3\n", "pngquant error: \n"},
        {"printf '\\377\\376' >&2\nexit 2\n", ""},
        {"printf 'too low' >&2\nexit 99\n", ""},
    };
    for (const auto& c : cases) {
        installTool(c.body);
        testing::internal::CaptureStdout();
        run();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expectedOutput) << c.body.toStdString();
    }
}

TEST_F(PngquantServiceTest, FindsProgramInToolsFirstThenAtTheTop) {
    const QString top = tools.filePath(QStringLiteral("pngquant"));
    writeScript(top, "exit 0\n");
    EXPECT_EQ(service().executablePath(), QFileInfo(top).absoluteFilePath());
    writeScript(toolPath(), "exit 0\n");
    EXPECT_EQ(service().executablePath(), QFileInfo(toolPath()).absoluteFilePath());
}

} // namespace
