// SPDX-License-Identifier: MIT
// What each service says when it cannot do its work: the category the tool names, then the reason, with the
// user's file named and never one of the engine's temporaries.
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/Localization.h"
#include "platform/Resources.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"
#include "support/FullFolder.h"
#include "support/ImageBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <zlib.h>

using namespace kv;

namespace {

const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    return image;
}

class EngineMessages : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.isValid() && scratch.isValid()); }

    QString at(const QString& name) const { return work.filePath(name); }
    QString out() const { return work.filePath(QStringLiteral("out")); }

    // The message the operation failed with; empty when it succeeded.
    static QString failureOf(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const Error& error) {
            return error.message();
        }
        return {};
    }
    QString compress(const QString& path) const {
        const ImageCompressionService service{PngquantService(Resources({kBuildResources}))};
        CompressionSettings settings;
        settings.outputFolder = out();
        return failureOf([&] { service.compress(path, settings); });
    }
    QString convert(const QString& path, ImageFormat target) const {
        const Resources resources({kBuildResources});
        const ImageConversionService service(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                             VtracerService(resources));
        ConversionSettings settings;
        settings.targetFormat = target;
        settings.outputFolder = out();
        return failureOf([&] { service.convert(path, settings); });
    }
    QString resize(const QString& path, ResizeSettings settings = {}) const {
        settings.outputFolder = out();
        QString message;
        const QString thrown = failureOf([&] {
            const ResizeResult result = ImageResizeService(WebPCoder::shared()).process(path, settings);
            message = result.success ? QString() : result.error.value_or(QStringLiteral("failed without a message"));
        });
        return thrown.isEmpty() ? message : thrown;
    }
    // Custom resize settings of one size in `format`.
    static ResizeSettings oneSize(ImageFormat format, QSize size) {
        ResizeSettings settings;
        settings.preset = ResizePreset::Custom;
        settings.outputFormat = format;
        ImageSize custom;
        custom.name = QStringLiteral("custom");
        custom.width = size.width();
        custom.height = size.height();
        settings.customSizes = {custom};
        return settings;
    }

    QTemporaryDir work;
    QTemporaryDir scratch;
    const test::ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(scratch.path())};
};

// A PNG whose header claims `size` while its data holds one row of eight pixels.
QByteArray pngClaiming(QSize size) {
    QImage row(8, 1, QImage::Format_Grayscale8);
    row.fill(128);
    QByteArray png = test::pngWithChunks(row, {});
    qToBigEndian(quint32(size.width()), png.data() + 16);
    qToBigEndian(quint32(size.height()), png.data() + 20);
    const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17); // "IHDR" and its data
    qToBigEndian(quint32(crc), png.data() + 29);
    return png;
}

// A JPEG whose frame header claims `size` while its data covers eight by eight pixels.
QByteArray jpegClaiming(QSize size) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture(8, 8).save(&buffer, "JPEG");
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame > 0) {
        qToBigEndian(quint16(size.height()), jpeg.data() + frame + 5);
        qToBigEndian(quint16(size.width()), jpeg.data() + frame + 7);
    }
    return jpeg;
}

TEST_F(EngineMessages, UnreadableInputsSayWhyInEveryTool) {
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("folder.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at(QStringLiteral("gone.png")), at(QStringLiteral("link.png"))));
    test::writeFile(at(QStringLiteral("vast.jpg")), jpegClaiming({60000, 60000}));

    const QString cannotRead = L("error_cannot_read_image") + QLatin1Char(' ');
    const QString folder = cannotRead + L("reason_is_folder").arg(QStringLiteral("folder.png"));
    const QString fifo = cannotRead + L("reason_is_fifo").arg(QStringLiteral("pipe.jpg"));
    const QString dangling = cannotRead + L("reason_dangling_link").arg(QStringLiteral("link.png"), at(QStringLiteral("gone.png")));
    const QString overLimits = cannotRead + ImageSource::overLimitsReason(QSize(60000, 60000));
    struct Case {
        const char* tool;
        std::function<QString()> run;
        QString message;
    };
    const Case cases[] = {
        {"compress folder", [&] { return compress(at(QStringLiteral("folder.png"))); }, folder},
        {"compress FIFO", [&] { return compress(at(QStringLiteral("pipe.jpg"))); }, fifo},
        {"compress link", [&] { return compress(at(QStringLiteral("link.png"))); }, dangling},
        {"compress vast", [&] { return compress(at(QStringLiteral("vast.jpg"))); }, overLimits},
        {"convert folder", [&] { return convert(at(QStringLiteral("folder.png")), ImageFormat::Png); }, folder},
        {"convert FIFO to SVG", [&] { return convert(at(QStringLiteral("pipe.jpg")), ImageFormat::Svg); }, fifo},
        {"convert link", [&] { return convert(at(QStringLiteral("link.png")), ImageFormat::WebP); }, dangling},
        {"convert vast to SVG", [&] { return convert(at(QStringLiteral("vast.jpg")), ImageFormat::Svg); }, overLimits},
        {"resize folder", [&] { return resize(at(QStringLiteral("folder.png"))); }, folder},
        {"resize FIFO", [&] { return resize(at(QStringLiteral("pipe.jpg"))); }, fifo},
        {"resize vast", [&] { return resize(at(QStringLiteral("vast.jpg"))); }, overLimits},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.message) << c.tool;
}

// A picture larger than WebP holds is refused from its header, before its pixels are decoded or wait for
// memory, with the message a decoded one gets. The fixtures' data covers a few pixels only: a decode would
// fail on damaged data and say so instead.
TEST_F(EngineMessages, WebPRefusesAPictureTooLargeFromItsHeader) {
    const struct {
        const char* name;
        QByteArray file;
        QSize size;
    } cases[] = {
        {"huge.png", pngClaiming({16384, 16384}), {16384, 16384}}, // resized a row at a time
        {"wide.png", pngClaiming({16384, 400}), {16384, 400}},     // resized whole
        {"huge.jpg", jpegClaiming({16384, 16384}), {16384, 16384}},
        {"wide.jpg", jpegClaiming({16384, 400}), {16384, 400}},
    };
    ResizeSettings settings;
    settings.preset = ResizePreset::Custom;
    settings.outputFormat = ImageFormat::WebP;
    ImageSize whole;
    whole.name = QStringLiteral("whole"); // the source's own size
    ImageSize wide;
    wide.name = QStringLiteral("wide");
    wide.width = 16384;
    wide.height = 8;
    settings.customSizes = {whole, wide};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = at(QString::fromLatin1(c.name));
        test::writeFile(path, c.file);
        const QString tooLarge = WebPCoder::whyNotEncodable(c.size);
        EXPECT_EQ(convert(path, ImageFormat::WebP).toStdString(),
                  (L("error_failed_to_finalize") + QLatin1Char(' ') + tooLarge).toStdString());
        const QString resized = resize(path, settings);
        EXPECT_TRUE(resized.endsWith(tooLarge)) << resized.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/") + QFileInfo(path).completeBaseName()
                                       + QStringLiteral(".webp")));
    }
}

TEST_F(EngineMessages, WebPSaysItsLargestSide) {
    const QString wide = at(QStringLiteral("wide.png"));
    test::writeFile(wide, test::pngOf(picture(16384, 2)));
    EXPECT_EQ(convert(wide, ImageFormat::WebP),
              L("error_failed_to_finalize") + QLatin1Char(' ') + WebPCoder::whyNotEncodable(QSize(16384, 2)));
    EXPECT_TRUE(WebPCoder::whyNotEncodable(QSize(16383, 16383)).isEmpty());

    EXPECT_TRUE(
        resize(wide, oneSize(ImageFormat::WebP, {16384, 8})).contains(WebPCoder::whyNotEncodable(QSize(16384, 8))));
}

// JPEG and HEIC say their limits as WebP says its own, from the header, before anything is decoded (the fixtures'
// data covers a few pixels): libjpeg's longest side, and the longest side x265 takes beside one of less than 32
// pixels. Pictures at those limits are written; a TIFF compressed past JPEG's sides stays lossless rather than
// fail, and a size the resize tool cannot make as HEIC says why.
TEST_F(EngineMessages, JpegAndHeicSayTheirLongestSides) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    const QString jpegLimit =
        QStringLiteral("JPEG images can be at most 65,500 pixels on a side; this one is %1 pixels.");
    const QString heicLimit = QStringLiteral(
        "HEIC images less than 32 pixels on a side can be at most 4,216 pixels on the other; this one is %1 pixels.");
    const struct {
        QSize size;
        ImageFormat target;
        QString reason; // empty: written
    } cases[] = {
        {{65535, 1}, ImageFormat::Jpeg, jpegLimit.arg(QString::fromUtf8("65,535 × 1"))},
        {{1, 65535}, ImageFormat::Jpeg, jpegLimit.arg(QString::fromUtf8("1 × 65,535"))},
        {{65535, 130}, ImageFormat::Jpeg, jpegLimit.arg(QString::fromUtf8("65,535 × 130"))}, // a row at a time
        {{65535, 1}, ImageFormat::Heic, heicLimit.arg(QString::fromUtf8("65,535 × 1"))},
        {{31, 4217}, ImageFormat::Heic, heicLimit.arg(QString::fromUtf8("31 × 4,217"))},
        {{65500, 1}, ImageFormat::Jpeg, {}},
        {{4216, 1}, ImageFormat::Heic, {}},
        {{32, 4217}, ImageFormat::Heic, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.target).toStdString() + " " + std::to_string(c.size.width()) + " x "
                     + std::to_string(c.size.height()));
        const QString path = at(QStringLiteral("line.png"));
        test::writeFile(path, c.reason.isEmpty() ? test::pngOf(picture(c.size.width(), c.size.height()))
                                                 : pngClaiming(c.size));
        const QString message = convert(path, c.target);
        EXPECT_EQ(message.toStdString(),
                  c.reason.isEmpty() ? std::string() : (L("error_failed_to_finalize") + ' ' + c.reason).toStdString());
    }

    const QString tiff = at(QStringLiteral("line.tiff"));
    test::writeFile(tiff, encodeImage(picture(65535, 1), types::tiff, EncodeOptions{}).value_or(QByteArray()));
    EXPECT_EQ(compress(tiff), QString()); // at quality 80: JPEG inside the TIFF, were it not too wide

    const QString photo = at(QStringLiteral("photo.png"));
    test::writeFile(photo, test::pngOf(picture(40, 30)));
    const QString resized = resize(photo, oneSize(ImageFormat::Heic, {4217, 20}));
    EXPECT_TRUE(resized.endsWith(heicLimit.arg(QString::fromUtf8("4,217 × 20")))) << resized.toStdString();
}

// A full temporary folder is named with the system's reason; the intermediate that could not be written is not.
TEST_F(EngineMessages, AFullTemporaryFolderSaysSo) {
    const test::FullFolder full;
    if (!full.isValid())
        GTEST_SKIP() << "a full file system needs root to mount";
    const test::ScopedEnvironment fullTmp("TMPDIR", QFile::encodeName(full.path()));
    const QString photo = at(QStringLiteral("photo.png"));
    test::writeFile(photo, test::pngOf(picture(40, 30)));
    const QString reason = L("reason_temporary_folder").arg(full.path(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    for (const ImageFormat target : {ImageFormat::Ico, ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Svg}) {
        const QString message = convert(photo, target);
        EXPECT_TRUE(message.endsWith(reason)) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("kestrovane-"))) << message.toStdString();
    }
    EXPECT_TRUE(compress(photo).endsWith(reason));
    EXPECT_TRUE(resize(photo).contains(reason));
}

} // namespace
