// SPDX-License-Identifier: MIT
// The built vtracer program, run as the converter runs it.
#include "TraceFixtures.h"
#include "support/Patience.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::test::meanDifference;
using kv::test::renderSvg;

namespace {

// exitCode stays -1 unless the program exits normally.
struct TracerRun {
    int exitCode = -1;
    QByteArray errorOutput;
};

// The parameter rows the converter uses at quality 90 and below 30.
const QStringList kHighRow = {"--filter_speckle",   "2",       "--color_precision",  "8",  "--mode",           "spline",
                              "--hierarchical",     "stacked", "--corner_threshold", "70", "--segment_length", "3.5",
                              "--splice_threshold", "50",      "--path_precision",   "6",  "--gradient_step",  "6"};
// The same values as the parser test's first case, so that the parser and the program agree on one
// row.
const QStringList kLowRow = {"--filter_speckle",   "16",     "--color_precision",  "4",   "--mode",           "polygon",
                             "--hierarchical",     "cutout", "--corner_threshold", "120", "--segment_length", "10.0",
                             "--splice_threshold", "90",     "--path_precision",   "1",   "--gradient_step",  "48"};

TracerRun runTracer(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral(VTRACER_PROGRAM), arguments);
    // A run that outlasts patienceMs fails the test but the run is still returned.
    EXPECT_TRUE(process.waitForFinished(kv::test::patienceMs));
    // A crash reads as -1, so it never passes as exit code 0; standard error is kept for the
    // messages.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError()};
}

TracerRun trace(const QString &input, const QString &output, const QStringList &row) {
    // The input and output come first, then the row's options.
    return runTracer(QStringList{"--input", input, "--output", output} + row);
}

class VtracerProgram : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Each test gets a fresh folder, removed when the test ends.
    QTemporaryDir dir;
};

TEST_F(VtracerProgram, TracesLogoPhotoAndDitherIntoValidBoundedSvg) {
    struct Case {
        const char *name;
        QImage image;
        const char *format;
        double maxDifference; // per pixel; 0: compare the overall colour only
        qint64 maxBytes;
    };
    // Byte limits: 20 KiB for the logo, 24 MiB for the photo, 4 MiB for the dither.
    const Case cases[] = {
        {"logo.png", kv::test::flatLogo(true), "PNG", 8.0, 20 * 1024},
        {"photo.jpg", kv::test::noisyPhoto(QSize(1200, 900)), "JPEG", 30.0, 24 * 1024 * 1024},
        {"dither.png", kv::test::ditheredImage(QSize(600, 400)), "PNG", 0.0, 4 * 1024 * 1024},
    };
    // Three images with two rows each make six runs.
    for (const Case &c : cases) {
        const QString input = path(c.name);
        ASSERT_TRUE(c.image.save(input, c.format));
        for (const QStringList &row : {kHighRow, kLowRow}) {
            const QString output = input + QStringLiteral(".svg");
            // The previous row's output is removed first, so a file left over cannot pass
            // readFile.
            QFile::remove(output);
            const TracerRun run = trace(input, output, row);
            EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.errorOutput.constData();
            const QByteArray svg = kv::test::readFile(output);
            EXPECT_GT(svg.size(), 0) << c.name;
            EXPECT_LT(svg.size(), c.maxBytes) << c.name;
            const QImage drawn = renderSvg(svg, c.image.size());
            ASSERT_FALSE(drawn.isNull()) << c.name << " is no valid SVG";
            const QImage original = c.image.convertToFormat(QImage::Format_ARGB32);
            // A positive limit compares pixel by pixel; 0 compares only the 1 × 1 average.
            if (c.maxDifference > 0) {
                EXPECT_LT(meanDifference(drawn, original), c.maxDifference) << c.name;
            } else {
                // A dither has no regions to keep; the picture must still be covered, in its overall colour.
                EXPECT_LT(meanDifference(drawn.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                         original.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)),
                          12.0)
                    << c.name;
                const QImage coverage = drawn.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // An average alpha of at least 240 out of 255 counts as covered.
                EXPECT_GE(qAlpha(coverage.pixel(0, 0)), 240) << c.name; // cut-out shapes leave hairline seams
            }
        }
    }
}

TEST_F(VtracerProgram, ReadsTheImageByItsContentNotItsName) {
    // The content is PNG under a .jpg name.
    const QString input = path("really-a-png.jpg");
    ASSERT_TRUE(kv::test::flatLogo().save(input, "PNG"));
    const TracerRun run = trace(input, path("out.svg"), kHighRow);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.constData();
    EXPECT_FALSE(renderSvg(kv::test::readFile(path("out.svg")), QSize(240, 160)).isNull());
}

TEST_F(VtracerProgram, FailsWithAMessageAndWritesNothing) {
    kv::test::writeFile(path("empty.png"), {});
    kv::test::writeFile(path("text.png"), "not an image at all\n");
    QByteArray truncated;
    {
        const QString full = path("full.png");
        ASSERT_TRUE(kv::test::flatLogo().save(full, "PNG"));
        // The first 60 bytes of a valid PNG; the full file stays on disk and serves as the input
        // in the last case.
        truncated = kv::test::readFile(full).left(60);
    }
    kv::test::writeFile(path("truncated.png"), truncated);
    struct Case {
        QString input;
        QString output;
        int exitCode;
        const char *mentions;
    };
    // The last line gives the reason without the paths it was handed (the engine's temporaries).
    const Case cases[] = {
        {path("missing.png"), path("a.svg"), 1, "vtracer: The image could not be read. “missing.png”: No such file"},
        {path("empty.png"), path("b.svg"), 1, "vtracer: The image could not be read. Its content is not an image"},
        {path("text.png"), path("c.svg"), 1, "vtracer: The image could not be read. Its content is not an image"},
        {path("truncated.png"), path("d.svg"), 1, "vtracer: The image could not be read. The file ends before its image does"},
        {path("full.png"), path("no/such/folder/e.svg"), 1, "vtracer: The SVG could not be written: No such file"},
    };
    // Each failure must exit with 1, give its reason, leave the temporary folder's path out of its
    // message and write no output.
    for (const Case &c : cases) {
        const TracerRun run = trace(c.input, c.output, kHighRow);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(c.input);
        EXPECT_TRUE(run.errorOutput.contains(c.mentions)) << run.errorOutput.constData();
        EXPECT_FALSE(run.errorOutput.contains(dir.path().toUtf8())) << run.errorOutput.constData();
        EXPECT_FALSE(QFile::exists(c.output)) << qPrintable(c.output);
    }
    const TracerRun usage = runTracer({"--input", path("full.png"), "--output", path("f.svg"), "--mode", "bezier"});
    // A bad option value is a usage error, exit 2, kept apart from the exit 1 of failures to read
    // or write.
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.errorOutput.contains("bezier"));
    EXPECT_FALSE(QFile::exists(path("f.svg")));
}

TEST_F(VtracerProgram, ReplacesAnExistingOutputCompletely) {
    const QString input = path("logo.png");
    ASSERT_TRUE(kv::test::flatLogo().save(input, "PNG"));
    // 100,000 bytes of junk, larger than the tracing itself, so any leftover tail would show.
    kv::test::writeFile(path("out.svg"), QByteArray(100000, 'x'));
    ASSERT_EQ(trace(input, path("out.svg"), kLowRow).exitCode, 0);
    const QByteArray svg = kv::test::readFile(path("out.svg"));
    // The file must start and end as one whole document, with nothing of the old content left.
    EXPECT_TRUE(svg.startsWith("<?xml"));
    EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
    // No temporary file is left beside the output.
    EXPECT_EQ(kv::test::folderEntries(dir.path()), (QStringList{"logo.png", "out.svg"}));
}

} // namespace
