// SPDX-License-Identifier: MIT
// Every line the engine bench command prints on its standard output is one whole JSON object, whatever its jobs
// log meanwhile from several threads at once (a size that cannot be made, a child's error text): those lines go
// to standard error, escaped, and nothing else is mixed into the JSON lines.
#include "platform/ChildProcess.h"
#include "platform/PathBytes.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    return test::pngOf(image);
}

TEST(KvengineJsonLines, EveryStandardOutputLineIsOneJsonObject) {
    test::RawNamesTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A copy of the command beside a pngquant that fails with lines of error text and a terminal escape, where the
    // command looks for its programs first.
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin + "/Resources/Tools"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_BUILD_DIR "/bench/kvengine"), bin + "/kvengine"));
    QFile::setPermissions(bin + "/kvengine", QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    test::writeScript(bin + "/Resources/Tools/pngquant",
                      "echo 'out of the child'\n"
                      "printf 'error: cannot read it\\nsecond line \\033[31mred\\n' >&2\n"
                      "exit 15\n");

    QStringList pictures;
    for (int i = 0; i < 6; ++i) {
        pictures << dir.filePath(QStringLiteral("p%1.png").arg(i));
        test::writeFile(pictures.last(), png(24 + i, 16));
    }
    const QString notAPicture = dir.filePath("text.png");
    test::writeFile(notAPicture, "not a picture\n");
    const QString empty = dir.filePath("empty.png");
    test::writeFile(empty, {});
    const QString missing = dir.filePath("missing.png");
    const QString rawName = pathFromBytes(QFile::encodeName(dir.path()) + "/bad\xff\xfe.png");
    test::writeFile(rawName, png(8, 8));
    const QStringList failing{notAPicture, empty, missing};
    const QStringList inputs = pictures + failing + QStringList{rawName};
    const QString out = dir.filePath("out");

    struct Run {
        const char* what;
        QStringList arguments;
        qsizetype lines;           // outcome lines expected
        QByteArray loggedOnError;  // a diagnostic line's text that must reach standard error
    };
    const Run runs[] = {
        {"compress", QStringList{"compress"} + inputs + QStringList{"--out", out + "/c"}, inputs.size(),
         "pngquant error: error: cannot read it\\nsecond line \\x1b[31mred\\n"},
        {"convert", QStringList{"convert"} + inputs + QStringList{"--to", "WebP", "--out", out + "/v"}, inputs.size(),
         {}},
        {"resize",
         QStringList{"resize"} + inputs + QStringList{"--size", "small:8x8", "--size", "huge:70000x8", "--out", out + "/r"},
         inputs.size(), "Failed to resize to huge"},
        {"rename", QStringList{"rename"} + inputs + QStringList{"--template", "{original_name}_{width}x{height}"},
         inputs.size(), {}},
        {"dummy", {"dummy", "--format", "TXT", "--size", "2000", "--files", "4", "--out", out + "/d"}, 4, {}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        ChildProcess::Options options;
        options.wallClockLimit = std::chrono::minutes(2); // only a hang reaches it
        options.outputLimit = 16 << 20;
        const ChildProcess::Result result = ChildProcess::run(bin + "/kvengine", run.arguments, options);
        ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited) << result.standardError.toStdString();
        const QByteArray& stdOut = result.standardOutput;
        ASSERT_TRUE(stdOut.endsWith('\n')) << stdOut.toStdString();
        qsizetype outcomes = 0;
        for (const QByteArray& line : stdOut.chopped(1).split('\n')) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
            ASSERT_TRUE(document.isObject()) << line.toStdString();
            outcomes += document.object().contains(QLatin1String("ok")) ? 1 : 0;
        }
        EXPECT_EQ(outcomes, run.lines) << stdOut.toStdString();
        EXPECT_FALSE(stdOut.contains("out of the child"));
        if (!run.loggedOnError.isEmpty()) {
            EXPECT_TRUE(result.standardError.contains(run.loggedOnError)) << result.standardError.toStdString();
            EXPECT_FALSE(result.standardError.contains('\x1b')) << "a child's escape reached the terminal";
        }
    }
}

} // namespace
