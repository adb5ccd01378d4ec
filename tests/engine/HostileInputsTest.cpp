// SPDX-License-Identifier: MIT
// Inputs that are no files at all: a FIFO named like an image. Every service must refuse it promptly instead of
// waiting for a writer that never comes (a hang here shows as the test's own time-out).
#include "engine/Errors.h"
#include "engine/FormatDetection.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/ChildProcess.h"
#include "platform/Error.h"
#include "platform/PathBytes.h"
#include "platform/images/ImageSource.h"
#include "platform/images/WebPCoder.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kv;

namespace {

// Looks the path up by its raw bytes through access(), so a name that is not UTF-8 is found under
// the bytes the system actually holds.
bool userfilesExist(const QString& path) {
    return ::access(pathBytes(path).constData(), F_OK) == 0;
}

const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");
// Each image suffix the services handle, plus one name with no suffix; SetUp makes every entry a
// FIFO, so no test here ever reads a regular file.
const QStringList fifoNames{QStringLiteral("pipe.png"), QStringLiteral("pipe.jpg"), QStringLiteral("pipe.webp"),
                            QStringLiteral("pipe.svg"), QStringLiteral("pipe.heic"), QStringLiteral("pipe")};

class FifoInputTest : public ::testing::Test {
protected:
    // Each FIFO is created with mode 0600 inside work; an ASSERT inside the loop ends SetUp at the
    // first name mkfifo refuses.
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        for (const QString& name : fifoNames)
            ASSERT_EQ(::mkfifo(QFile::encodeName(work.filePath(name)).constData(), 0600), 0);
    }
    QString out() const { return work.filePath(QStringLiteral("out")); }
    // Whether the call failed with an error of the system's own (any kind), rather than returning.
    static bool fails(const std::function<void()>& call) {
        try {
            call();
        } catch (const Error&) {
            return true;
        }
        return false;
    }

    QTemporaryDir work;
    QTemporaryDir scratch;
    // Declared after scratch, because members initialise in declaration order and scratch's path
    // must exist by then; TMPDIR points at scratch for the fixture's whole life, so any job folder
    // a service makes lands there.
    const test::ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(scratch.path())};
};

TEST_F(FifoInputTest, CompressRefusesIt) {
    const ImageCompressionService service{PngquantService(Resources({kBuildResources}))};
    for (const QString& name : fifoNames) {
        // Both modes, writing into a folder and replacing the original, must refuse the pipe.
        for (const bool replace : {false, true}) {
            CompressionSettings settings;
            settings.replaceOriginal = replace;
            settings.outputFolder = out();
            EXPECT_TRUE(fails([&] { service.compress(work.filePath(name), settings); })) << name.toStdString();
        }
    }
}

TEST_F(FifoInputTest, ConvertRefusesItForEveryTarget) {
    const Resources resources({kBuildResources});
    const ImageConversionService service(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                         VtracerService(resources));
    for (const QString& name : fifoNames) {
        // Every target format, so no encoder route can start reading a FIFO that has no writer.
        for (const ImageFormat target : allImageFormats) {
            ConversionSettings settings;
            settings.targetFormat = target;
            settings.outputFolder = out();
            EXPECT_TRUE(fails([&] { service.convert(work.filePath(name), settings); }))
                << name.toStdString() << " to " << rawValue(target).toStdString();
        }
        // Runs after the conversions and expects the format read from the name, for example "PNG"
        // for pipe.png, without the pipe's contents being read.
        EXPECT_EQ(detectFormat(work.filePath(name)), QFileInfo(name).suffix().toUpper());
    }
}

TEST_F(FifoInputTest, ResizeRefusesItForEveryPreset) {
    const ImageResizeService service(WebPCoder::shared());
    for (const QString& name : fifoNames) {
        for (const ResizePreset preset : allResizePresets) {
            ResizeSettings settings;
            settings.preset = preset;
            settings.outputFolder = out();
            // Starts as true, so a thrown Error counts as a refusal; a returned result counts only
            // when its success is false.
            bool refused = true;
            try {
                refused = !service.process(work.filePath(name), settings).success;
            } catch (const Error&) {
            }
            EXPECT_TRUE(refused) << name.toStdString() << " " << rawValue(preset).toStdString();
        }
    }
    // After all the refusals, scratch (the TMPDIR) must hold nothing, so a failed job removes its
    // own folder.
    EXPECT_TRUE(test::folderEntries(scratch.path()).isEmpty()) << "a job folder was left behind";
}

// The engine bench command runs the services as the application does, each command once over every FIFO.
TEST_F(FifoInputTest, EveryKvengineCommandReportsEachFifoAsFailed) {
    const QString program = QStringLiteral(KV_BUILD_DIR "/bench/kvengine");
    QStringList inputs;
    for (const QString& name : fifoNames)
        inputs.append(work.filePath(name));
    // Each command gets all six FIFOs in one run, so one hung input would stall the whole child
    // process.
    const QList<QStringList> commands{
        QStringList{QStringLiteral("compress")} + inputs + QStringList{QStringLiteral("--out"), out()},
        QStringList{QStringLiteral("convert")} + inputs + QStringList{QStringLiteral("--to"), QStringLiteral("SVG"), QStringLiteral("--out"), out()},
        QStringList{QStringLiteral("convert")} + inputs + QStringList{QStringLiteral("--to"), QStringLiteral("PNG"), QStringLiteral("--out"), out()},
        QStringList{QStringLiteral("resize")} + inputs + QStringList{QStringLiteral("--preset"), QStringLiteral("ios_app_icon"), QStringLiteral("--out"), out()},
    };
    for (const QStringList& arguments : commands) {
        SCOPED_TRACE(arguments.first().toStdString());
        ChildProcess::Options options;
        options.wallClockLimit = std::chrono::minutes(2); // far beyond a refusal; only a hang reaches it
        const ChildProcess::Result result = ChildProcess::run(program, arguments, options);
        // A time-out or a signal ends this command's check here, before its output is read.
        ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited);
        // Exit code 1 is expected when the run's inputs fail, as every input does here.
        EXPECT_EQ(result.exitCode, 1);
        // One JSON line per input; resize also prints a line for each size it could not make.
        QList<QByteArray> lines = result.standardOutput.trimmed().split('\n');
        // Keeps only the lines that open a JSON object; their count must equal the six FIFOs.
        lines.removeIf([](const QByteArray& line) { return !line.startsWith('{'); });
        EXPECT_EQ(lines.size(), fifoNames.size());
        for (const QByteArray& line : lines)
            EXPECT_TRUE(line.contains("\"ok\":false")) << line.toStdString();
    }
}

// A file whose name is not UTF-8 ("bad\xFF\xFEname"), and folders and outputs named after it: every route
// reads it and writes under the same bytes.
class RawNameTest : public ::testing::Test {
protected:
    // Both folders must exist, because the tests write into work and check scratch for leftovers.
    void SetUp() override { ASSERT_TRUE(work.isValid() && scratch.isValid()); }
    // QTemporaryDir's own clean-up cannot reach names that are not UTF-8.
    void TearDown() override {
        std::error_code ignored;
        // Removes the tree by its encoded bytes; the error_code overload reports failure instead
        // of throwing during teardown.
        std::filesystem::remove_all(QFile::encodeName(work.path()).toStdString(), ignored);
    }

    // Writes `bytes` under the folder's name plus `name` (raw bytes); returns the path as the system carries it.
    QString writeRaw(const QByteArray& name, const QByteArray& bytes) const {
        // Built as bytes so the non-UTF-8 name reaches open() unchanged.
        const QByteArray path = QFile::encodeName(work.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
        // Turns the raw bytes into the QString form the services take, so a later pathBytes()
        // yields the same bytes again.
        return pathFromBytes(path);
    }
    static QByteArray encoded(const char* format) {
        // A 40 x 30 solid image; WebP goes through WebPCoder, and every other format goes through
        // QImage's writer into an in-memory buffer.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 90));
        if (QByteArray(format) == "webp")
            return *WebPCoder::shared().encode(image, 0.8);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    // Whether a readable image is at the path (the real name's bytes).
    static bool readable(const QString& path) { return ImageSource::open(path).has_value(); }
    QString out() const { return work.filePath(QStringLiteral("out")); }

    QTemporaryDir work;
    QTemporaryDir scratch;
    const test::ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(scratch.path())};
};

TEST_F(RawNameTest, CompressReadsAndReplacesEveryRoute) {
    const ImageCompressionService service{PngquantService(Resources({kBuildResources}))};
    for (const char* format : {"png", "jpg", "webp"}) {
        SCOPED_TRACE(format);
        // The file keeps the .jpg suffix, while Qt's writer is given its format name "jpeg".
        const QString input = writeRaw(QByteArray("bad\xFF\xFEname.") + format, encoded(format == QByteArray("jpg") ? "jpeg" : format));
        CompressionSettings toFolder;
        toFolder.outputFolder = out();
        const ProcessingResult copied = service.compress(input, toFolder);
        // The copy in the folder keeps the exact input bytes, for example out/bad\xFF\xFEname.png.
        EXPECT_EQ(pathBytes(*copied.outputPath), pathBytes(out()) + "/bad\xFF\xFEname." + format);
        EXPECT_TRUE(readable(*copied.outputPath));

        CompressionSettings replacing;
        replacing.replaceOriginal = true;
        // When replacing, the output path is the input itself, and the file must still open as an
        // image afterwards.
        EXPECT_EQ(service.compress(input, replacing).outputPath, input);
        EXPECT_TRUE(readable(input));
    }
}

TEST_F(RawNameTest, ConvertAndResizeWriteUnderTheSameBytes) {
    const QString input = writeRaw("bad\xFF\xFEname.png", encoded("png"));
    const Resources resources({kBuildResources});
    const ImageConversionService converter(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                           VtracerService(resources));
    // Four targets, including SVG, whose output comes through the vtracer service.
    for (const ImageFormat target : {ImageFormat::Jpeg, ImageFormat::WebP, ImageFormat::Png, ImageFormat::Svg}) {
        ConversionSettings settings;
        settings.targetFormat = target;
        settings.outputFolder = out();
        const ProcessingResult result = converter.convert(input, settings);
        // Only the prefix is checked, because the suffix depends on the target format.
        EXPECT_TRUE(pathBytes(*result.outputPath).startsWith(pathBytes(out()) + "/bad\xFF\xFEname."))
            << rawValue(target).toStdString();
        // Checked by raw bytes, so a file written under a re-encoded name would fail this check.
        EXPECT_TRUE(userfilesExist(*result.outputPath)) << rawValue(target).toStdString();
    }

    ResizeSettings settings;
    settings.preset = ResizePreset::IosImageSet;
    settings.outputFolder = out();
    // The iOS image-set preset writes several files; each one must open as an image.
    const ResizeResult resized = ImageResizeService(WebPCoder::shared()).process(input, settings);
    ASSERT_TRUE(resized.success && resized.outputPaths && !resized.outputPaths->isEmpty());
    for (const QString& path : *resized.outputPaths)
        EXPECT_TRUE(readable(path)) << pathBytes(path).toStdString();
    // The same entry again updates its own set rather than starting a numbered one.
    settings.previousOutput = resized.outputPaths->first();
    // A fresh service instance, so the second run's paths can only come from previousOutput.
    const ResizeResult again = ImageResizeService(WebPCoder::shared()).process(input, settings);
    ASSERT_TRUE(again.outputPaths);
    // The paths are joined and compared as bytes, so both runs must give the same paths in the
    // same order.
    EXPECT_EQ(pathBytes(again.outputPaths->join('\n')).toStdString(),
              pathBytes(resized.outputPaths->join('\n')).toStdString());
    // Neither resize run may leave a job folder in TMPDIR.
    EXPECT_TRUE(test::folderEntries(scratch.path()).isEmpty()) << "a job folder was left behind";
}

} // namespace
