// SPDX-License-Identifier: MIT
// A large PNG is resized and converted a row at a time: within a memory ceiling that its whole decoded picture
// would not fit in, every route makes the files the whole picture makes.
#include "engine/Errors.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/Localization.h"
#include "platform/images/ImageSource.h"
#include "platform/images/WebPCoder.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

extern char** environ;

using namespace kv;

namespace {

const QString kvengine = QStringLiteral(KV_BUILD_DIR "/bench/kvengine");
// Built with AddressSanitizer, the program's resident memory holds the sanitizer's shadow and the freed blocks it
// keeps back from reuse: a ceiling would then measure the sanitizer, not the program's rows.
#ifdef __SANITIZE_ADDRESS__
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
constexpr int side = 4096;
constexpr qint64 MB = 1 << 20;

// Smooth colours with fine detail, so that a resize that skips rows or columns shows, and transparency from
// none on the left to half on the right: 64 MB decoded.
QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = uchar(x / 16);
            row[4 * x + 1] = uchar(y / 16);
            row[4 * x + 2] = uchar(((x / 2 + y / 2) % 2) * 200);
            row[4 * x + 3] = uchar(255 - x / 32);
        }
    }
    return image;
}

// The resident high-water mark of a running process, in bytes; 0 once it has gone.
qint64 highWaterMark(pid_t process) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// Runs the engine command as the application's services run; the peak of its resident memory in bytes, or -1
// when it failed. The mark is read while the program runs: what the system reports after it ends counts the
// memory of this process, which the program shared until it started.
qint64 peakMemoryOf(const QStringList& arguments) {
    std::vector<QByteArray> bytes{QFile::encodeName(kvengine)};
    for (const QString& argument : arguments)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : bytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    qint64 peak = 0;
    int status = 0;
    for (;;) {
        peak = std::max(peak, highWaterMark(child));
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        if (ended < 0)
            return -1;
        ::usleep(1000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? peak : -1;
}

// The largest difference of any channel of any pixel, compared as straight RGBA.
int largestDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage right = b.convertToFormat(QImage::Format_RGBA8888);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int i = 0; i < left.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(left.constScanLine(y)[i]) - int(right.constScanLine(y)[i])));
    }
    return largest;
}

class LargePngTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        source = new QImage(picture(side, side));
        files = new QTemporaryDir;
        // An interlaced file holds the same pixels but is only ever decoded whole.
        test::writeFile(files->filePath("large.png"), test::pngByLibpng(*source, false));
        test::writeFile(files->filePath("interlaced.png"), test::pngByLibpng(*source, true));
        test::writeFile(files->filePath("small.png"), test::pngByLibpng(picture(64, 64), false));
    }
    static void TearDownTestSuite() {
        delete source;
        delete files;
    }
    static QString file(const char* name) { return files->filePath(name); }
    QString out(const QString& name) const { return dir.filePath(name); }
    static QImage read(const QString& path) {
        const std::optional<ImageSource> image = ImageSource::open(path);
        return image ? image->decodeFirstImage().value_or(QImage()) : QImage();
    }

    // What the command holds at most for a small picture, plus `headroom`: what it may hold for the large one.
    static qint64 ceiling(const QStringList& command, const QString& folder, qint64 headroom) {
        const qint64 small = peakMemoryOf(QStringList{command.first(), file("small.png")} + command.mid(1)
                                          + QStringList{QStringLiteral("--out"), folder});
        EXPECT_GT(small, 0);
        return small + headroom;
    }

    static QImage* source;
    static QTemporaryDir* files;
    QTemporaryDir dir;
};

QImage* LargePngTest::source = nullptr;
QTemporaryDir* LargePngTest::files = nullptr;

TEST_F(LargePngTest, ResizedOneRowAtATimeWithinTheCeiling) {
    if (sanitized)
        GTEST_SKIP() << "memory ceilings are checked in the build without AddressSanitizer";
    const QStringList resize{QStringLiteral("resize"), QStringLiteral("--size"), QStringLiteral("small:1024x")};
    const qint64 limit = ceiling(resize, out("small"), 40 * MB);
    const auto run = [&](const char* input, const QString& folder) {
        return peakMemoryOf(QStringList{resize.first(), file(input)} + resize.mid(1)
                            + QStringList{QStringLiteral("--out"), folder});
    };
    const qint64 whole = run("interlaced.png", out("whole"));
    ASSERT_GT(whole, 0);
    EXPECT_GT(whole, limit) << "the whole picture fits: the ceiling proves nothing";
    const qint64 rows = run("large.png", out("rows"));
    ASSERT_GT(rows, 0);
    EXPECT_LE(rows, limit);

    const QImage resized = read(out("rows/large-custom/large_small.png"));
    ASSERT_EQ(resized.size(), QSize(1024, 1024));
    EXPECT_TRUE(resized == read(out("whole/interlaced-custom/interlaced_small.png"))) << "the whole picture's pixels";
    // Each output pixel averages (about) four by four source pixels: the ramps, and the checks as their mean.
    for (const QPoint at : {QPoint(10, 20), QPoint(500, 900), QPoint(1000, 3)}) {
        const QColor colour = resized.pixelColor(at);
        EXPECT_NEAR(colour.red(), at.x() / 4, 2);
        EXPECT_NEAR(colour.green(), at.y() / 4, 2);
        EXPECT_NEAR(colour.blue(), 100, 3);
        EXPECT_NEAR(colour.alpha(), 255 - at.x() / 8, 2);
    }
}

TEST_F(LargePngTest, ConvertedOneRowAtATimeWithinTheCeiling) {
    if (sanitized)
        GTEST_SKIP() << "memory ceilings are checked in the build without AddressSanitizer";
    // A JPEG encoder keeps the coefficients of the whole output (48 MB here) for its progressive scans.
    for (const auto& [target, headroom] : {std::pair{"TIFF", 40 * MB}, std::pair{"BMP", 40 * MB},
                                           std::pair{"JPEG", 80 * MB}}) {
        SCOPED_TRACE(target);
        const QStringList convert{QStringLiteral("convert"), QStringLiteral("--to"), QString::fromLatin1(target)};
        const qint64 limit = ceiling(convert, out("small"), headroom);
        const auto run = [&](const char* input) {
            return peakMemoryOf(QStringList{convert.first(), file(input)} + convert.mid(1)
                                + QStringList{QStringLiteral("--out"), out("converted")});
        };
        const qint64 whole = run("interlaced.png");
        ASSERT_GT(whole, 0);
        EXPECT_GT(whole, limit) << "the whole picture fits: the ceiling proves nothing";
        const qint64 rows = run("large.png");
        ASSERT_GT(rows, 0);
        EXPECT_LE(rows, limit);

        const QString extension = QString::fromLatin1(target).toLower();
        const QString converted = out("converted/large." + extension);
        EXPECT_TRUE(test::readFile(converted) == test::readFile(out("converted/interlaced." + extension)))
            << "the whole picture's file";
        const QImage pixels = read(converted);
        ASSERT_EQ(pixels.size(), source->size());
        if (QByteArray(target) == "TIFF") {
            EXPECT_LE(largestDifference(pixels, *source), 1) << "the pixels, but for the reader's rounding";
        }
    }
}

// Damage found part-way down the rows fails the file with the reason a whole decode gives (a cut file says it
// ends early), and leaves no file behind in any row route.
TEST_F(LargePngTest, DamageHalfWayDownFailsEveryRowRouteWithoutAFile) {
    const QByteArray whole = test::readFile(file("large.png"));
    QByteArray flipped = whole;
    flipped[flipped.size() / 2] = char(~flipped[flipped.size() / 2]); // a chunk whose checksum no longer fits
    const QString cannotRead = L("error_cannot_read_image") + QLatin1Char(' ');
    const Resources resources({QStringLiteral(KV_BUILD_DIR "/Resources")});
    const ImageConversionService converter(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                           VtracerService(resources));
    const ImageResizeService resizer(WebPCoder::shared());
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {{"cut.png", whole.left(whole.size() / 2), cannotRead + ImageSource::dataEndsEarlyReason()},
                 {"flipped.png", flipped, cannotRead + ImageSource::damagedDataReason()}};
    for (const auto& [name, bytes, damaged] : cases) {
        SCOPED_TRACE(name);
        const QString input = dir.filePath(QString::fromLatin1(name));
        test::writeFile(input, bytes);
        for (const ImageFormat target : {ImageFormat::Jpeg, ImageFormat::Tiff, ImageFormat::Bmp}) {
            SCOPED_TRACE(rawValue(target).toStdString());
            ConversionSettings settings;
            settings.targetFormat = target;
            settings.outputFolder = out("converted");
            try {
                converter.convert(input, settings);
                ADD_FAILURE() << "converted";
            } catch (const ConversionError& error) {
                EXPECT_EQ(error.message().toStdString(), damaged.toStdString());
            }
        }
        ResizeSettings settings;
        settings.preset = ResizePreset::Custom;
        settings.outputFormat = ImageFormat::Png;
        settings.outputFolder = out("resized");
        ImageSize size;
        size.name = QStringLiteral("small");
        size.width = 1024;
        settings.customSizes = {size};
        try {
            resizer.process(input, settings);
            ADD_FAILURE() << "resized";
        } catch (const ResizeError& error) {
            EXPECT_EQ(error.message().toStdString(), damaged.toStdString());
        }
        for (const char* folder : {"converted", "resized"}) {
            QDirIterator files(out(folder), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            EXPECT_FALSE(files.hasNext()) << folder << ": " << files.next().toStdString();
        }
    }
}

} // namespace
