// SPDX-License-Identifier: MIT
// A drawing librsvg panics on fails alone in a kvengine run: the run's other files are made.
#include "platform/ByteCountFormat.h"
#include "platform/ChildProcess.h"
#include "platform/Localization.h"
#include "support/SvgFixtures.h"
#include "support/TestFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each input's JSON line, by the input's file name.
QMap<QString, QJsonObject> linesByInput(const QByteArray& output) {
    QMap<QString, QJsonObject> lines;
    for (const QByteArray& text : output.split('\n')) {
        const QJsonObject line = QJsonDocument::fromJson(text).object();
        if (!line.isEmpty())
            lines.insert(QFileInfo(line.value(QStringLiteral("input")).toString()).fileName(), line);
    }
    return lines;
}

TEST(KvengineDrawings, ADrawingLibrsvgStopsOnFailsAloneAndTheOthersAreMade) {
    QTemporaryDir dir;
    test::writeFile(dir.filePath("before.svg"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#1e3cdc"/></svg>)");
    test::writeFile(dir.filePath("panics.svg"), test::drawingLibrsvgStopsOn());
    test::writeFile(dir.filePath("after.svg"),
                    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><circle cx="10" cy="10" r="9" fill="red"/></svg>)");
    const QString out = dir.filePath(QStringLiteral("out"));
    for (const QStringList& command :
         {QStringList{QStringLiteral("convert"), QStringLiteral("--to"), QStringLiteral("PNG")},
          QStringList{QStringLiteral("resize"), QStringLiteral("--preset"), QStringLiteral("custom"), QStringLiteral("--size"),
                      QStringLiteral("small:16x16")}}) {
        SCOPED_TRACE(command.first().toStdString());
        ChildProcess::Options options;
        options.wallClockLimit = std::chrono::minutes(2); // far beyond three small drawings; only a hang reaches it
        const ChildProcess::Result result = ChildProcess::run(
            QStringLiteral(KV_BUILD_DIR "/bench/kvengine"),
            QStringList{command.first(), dir.filePath("before.svg"), dir.filePath("panics.svg"), dir.filePath("after.svg")}
                + command.mid(1) + QStringList{QStringLiteral("--out"), out},
            options);
        ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited) << result.standardError.toStdString();
        EXPECT_EQ(result.exitCode, 1);
        const QMap<QString, QJsonObject> lines = linesByInput(result.standardOutput);
        for (const char* made : {"before.svg", "after.svg"}) {
            EXPECT_TRUE(lines.value(made).value(QStringLiteral("ok")).toBool()) << made;
            EXPECT_TRUE(QFileInfo::exists(lines.value(made).value(QStringLiteral("output")).toString())) << made;
        }
        EXPECT_FALSE(lines.value("panics.svg").value(QStringLiteral("ok")).toBool(true));
        EXPECT_TRUE(lines.value("panics.svg").value(QStringLiteral("error")).toString().contains(L("reason_drawing_stopped")))
            << lines.value("panics.svg").value(QStringLiteral("error")).toString().toStdString();
    }
}

// Under a data-size limit it inherited (ulimit -d), which it may not raise, a drawing's process asks no more than
// it: a drawing that fits under the limit is drawn, though its shares of the decode budget grow past it, and one
// that needs more says so, blaming no library.
TEST(KvengineDrawings, ADrawingStaysUnderTheDataLimitTheCommandInherited) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a data-size limit";
#endif
    QTemporaryDir dir;
    // A blur inside a group of its own takes some 25 bytes a pixel: about 225 MB at 3000 x 3000.
    test::writeFile(dir.filePath("blur.svg"),
                    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><filter id="b">)svg"
                    R"svg(<feGaussianBlur stdDeviation="5"/></filter><g opacity="0.9"><rect x="10" y="10" width="80")svg"
                    R"svg( height="80" fill="#36c" filter="url(#b)"/></g></svg>)svg");
    const struct Case {
        int kibibytes;
        QString error; // empty: drawn
    } cases[] = {
        {400000, {}},
        {150000, L("reason_drawing_over_data_limit").arg(formatByteCount(qint64(150000) * 1024))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kibibytes);
        ChildProcess::Options options;
        options.wallClockLimit = std::chrono::minutes(2); // far beyond one drawing; only a hang reaches it
        const ChildProcess::Result result = ChildProcess::run(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("ulimit -d %1 && exec \"$0\" \"$@\"").arg(c.kibibytes),
             QStringLiteral(KV_BUILD_DIR "/bench/kvengine"), QStringLiteral("resize"), dir.filePath("blur.svg"),
             QStringLiteral("--preset"), QStringLiteral("custom"), QStringLiteral("--size"), QStringLiteral("big:3000x3000"),
             QStringLiteral("--format"), QStringLiteral("PNG"), QStringLiteral("--out"), dir.filePath("out")},
            options);
        ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited) << result.standardError.toStdString();
        const QJsonObject line = linesByInput(result.standardOutput).value("blur.svg");
        EXPECT_EQ(line.value(QStringLiteral("ok")).toBool(), c.error.isEmpty()) << result.standardOutput.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(line.value(QStringLiteral("error")).toString().contains(c.error))
                << line.value(QStringLiteral("error")).toString().toStdString();
        }
    }
}

} // namespace
