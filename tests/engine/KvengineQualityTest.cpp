// SPDX-License-Identifier: MIT
// The quality that compress and convert take is a number from 0 to 100: a value outside is refused as every other
// usage error is (exit status 2, the problem and the usage on standard error, no line on standard output), before
// any file is touched; a value inside is taken, and the run goes on to its inputs.
#include "platform/ChildProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(KvengineQuality, OutOfRangeIsAUsageErrorAndTheRangeItselfIsTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing input: a run whose options are taken fails on it alone (exit status 1) and writes nothing.
    const QString missing = dir.filePath("missing.png");
    struct Case {
        const char* command;
        const char* quality;
        bool refused;
    };
    const Case cases[] = {
        {"compress", "101", true},  {"compress", "100.5", true}, {"compress", "-0.5", true},
        {"compress", "100", false}, {"compress", "0", false},    {"compress", "55.5", false},
        {"convert", "-5", true},    {"convert", "1e3", true},    {"convert", "100", false},
        {"convert", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " --quality " << c.quality);
        QStringList arguments{QString::fromLatin1(c.command), missing, "--quality", QString::fromLatin1(c.quality),
                              "--out", dir.filePath("out")};
        if (QByteArray(c.command) == "convert")
            arguments << "--to" << "JPEG";
        ChildProcess::Options options;
        options.wallClockLimit = std::chrono::minutes(2); // only a hang reaches it
        options.extraEnvironment.insert("XDG_DATA_HOME", dir.filePath("data"));
        const ChildProcess::Result result = ChildProcess::run(KV_BUILD_DIR "/bench/kvengine", arguments, options);
        ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited) << result.standardError.toStdString();
        if (c.refused) {
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_TRUE(result.standardError.contains("kvengine " + QByteArray(c.command)
                                                      + ": --quality takes a number from 0 to 100\nusage: "))
                << result.standardError.toStdString();
            EXPECT_TRUE(result.standardOutput.isEmpty()) << result.standardOutput.toStdString();
        } else {
            EXPECT_EQ(result.exitCode, 1) << result.standardError.toStdString();
            EXPECT_TRUE(result.standardOutput.contains("\"ok\":false")) << result.standardOutput.toStdString();
        }
    }
}

} // namespace
