// SPDX-License-Identifier: MIT
// The engine bench command's help and usage errors: --help or -h, at the top or wherever an option may stand
// after a command, prints every command, the resize presets and the formats on standard output, exits 0 and does
// nothing else; a usage error exits 2 with nothing on standard output, and says on standard error what is wrong
// and where the help is.
#include "engine/ImageFormat.h"
#include "engine/ResizeTypes.h"
#include "platform/ChildProcess.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

class KvengineHelp : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        test::writeFile(photo(), "not renamed");
    }
    QString photo() const { return m_dir.filePath("a.jpg"); }

    // Runs kvengine with `arguments`, "a.jpg" standing for the photo.
    ChildProcess::Result run(QStringList arguments) const {
        arguments.replaceInStrings(QRegularExpression("^a\\.jpg$"), photo());
        ChildProcess::Options options;
        options.wallClockLimit = std::chrono::minutes(2); // only a hang reaches it
        options.extraEnvironment.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        return ChildProcess::run(KV_BUILD_DIR "/bench/kvengine", arguments, options);
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(KvengineHelp, EveryFormPrintsTheWholeHelpAndDoesNothingElse) {
    QStringList expected{"compress", "convert", "resize", "rename", "dummy", "--quality", "--out", "--replace",
                         "--to", "--no-metadata", "--preset", "--format", "--mode", "--size", "--background",
                         "--template", "--pattern", "--prefix", "--suffix", "--start", "--padding", "--dry-run",
                         "--rows", "--schema", "--width", "--height", "--files"};
    for (const ResizePreset preset : allResizePresets)
        expected << rawValue(preset);
    for (const ResizeMode mode : allResizeModes)
        expected << rawValue(mode);
    for (const ImageFormat format : allImageFormats)
        expected << rawValue(format);

    const QList<QStringList> forms{
        {"--help"},
        {"-h"},
        {"resize", "--help"},
        {"rename", "-h"},
        {"compress", "--help"},
        {"convert", "-h"},
        {"dummy", "--help"},
        // Wherever an option may stand, whatever comes before it: the files are not touched.
        {"rename", "a.jpg", "--template", "b", "--help"},
        {"resize", "--no-such-option", "-h"},
        {"rename", "--pattern", "nonsense", "-h", "a.jpg"},
    };
    for (const QStringList& form : forms) {
        SCOPED_TRACE(form.join(' ').toStdString());
        const ChildProcess::Result result = run(form);
        ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited) << result.standardError.toStdString();
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QString help = QString::fromUtf8(result.standardOutput);
        for (const QString& word : expected)
            EXPECT_TRUE(help.contains(word)) << word.toStdString();
        EXPECT_FALSE(result.standardError.contains("usage")) << result.standardError.toStdString();
        EXPECT_EQ(test::readFile(photo()), "not renamed");
    }
}

TEST_F(KvengineHelp, AUsageErrorSaysWhatIsWrongAndWhereTheHelpIs) {
    struct Case {
        QStringList arguments;
        const char* problem;
    };
    const Case cases[] = {
        {{}, "kvengine: no command given"},
        {{"frobnicate", "a.jpg"}, "kvengine: unknown command frobnicate"},
        {{"resize", "a.jpg", "--help-me"}, "kvengine resize: unknown option --help-me"},
        {{"resize", "a.jpg"}, "kvengine resize: --preset is required"},
        {{"rename", "a.jpg", "--template"}, "kvengine rename: --template needs a value"},
        // The value of an option is no request for help.
        {{"rename", "a.jpg", "--prefix", "-h"}, "kvengine rename: give --template or --pattern"},
        {{"rename", "--template", "b"}, "kvengine rename: no input files"},
        {{"rename", "--template", "b", "--dry-run"}, "kvengine rename: no input files"},
        {{"dummy", "--format", "TXT", "--size", "10"}, "kvengine dummy: --out is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ChildProcess::Result result = run(c.arguments);
        ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited) << result.standardError.toStdString();
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.standardOutput.isEmpty()) << result.standardOutput.toStdString();
        EXPECT_TRUE(result.standardError.contains(QByteArray(c.problem) + "\nusage: kvengine "))
            << result.standardError.toStdString();
        EXPECT_TRUE(result.standardError.contains("kvengine --help")) << result.standardError.toStdString();
        EXPECT_EQ(test::readFile(photo()), "not renamed");
    }
}

} // namespace
