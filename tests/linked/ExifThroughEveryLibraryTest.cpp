// SPDX-License-Identifier: MIT
// A picture's EXIF metadata read, carried and let go by every route that holds it, in a program that links the
// rename tool's library beside the image libraries as the application does, and by the application itself. The
// two libraries keep a metadata type each; were the two ever to share a name, one library's objects would be
// destroyed by the other's code here.
#include "app/KestrovaneApp.h"
#include "engine/Errors.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "platform/images/ExifMetadata.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/WebPCoder.h"
#include "rename/BatchRenameService.h"
#include "support/ExifFixtures.h"
#include "support/ImageBytes.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "widgets/FileRevealer.h"
#include "workflows/FileListStore.h"
#include "workflows/ImageConverterViewModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

const test::ExifTags cameraTags{{"Exif.Image.Make", "M"}, {"Exif.Photo.DateTimeOriginal", "2024:01:01 10:00:00"}};

// Large enough to be converted and resized a row at a time (LargePictures.h); a smooth ramp, cheap to code.
QImage rowByRowPicture() {
    QImage image(3000, 2700, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            row[3 * x] = uchar(x / 12);
            row[3 * x + 1] = uchar(y / 11);
            row[3 * x + 2] = 128;
        }
    }
    return image;
}

class ExifThroughEveryLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files = new QTemporaryDir;
        test::writeFile(largePng(), test::withExifTags(test::pngOf(rowByRowPicture()), cameraTags));
    }
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
    static QString largePng() { return files->filePath(QStringLiteral("camera.png")); }
    QString out(const QString& name) const { return dir.filePath(name); }

    static QTemporaryDir* files;
    QTemporaryDir dir;
};

QTemporaryDir* ExifThroughEveryLibrary::files = nullptr;

ImageConversionService converter() {
    const Resources resources({QStringLiteral(KV_BUILD_DIR "/Resources")});
    return ImageConversionService(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                  VtracerService(resources));
}

TEST_F(ExifThroughEveryLibrary, LargePngConvertsToEveryFormatThatKeepsOrDropsIt) {
    const ImageConversionService service = converter();
    // BMP holds no metadata; the others carry it.
    for (const auto& [target, keeps] : {std::pair{ImageFormat::Bmp, false}, std::pair{ImageFormat::Tiff, true},
                                        std::pair{ImageFormat::Jpeg, true}, std::pair{ImageFormat::Png, true}}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        ConversionSettings settings;
        settings.targetFormat = target;
        settings.preserveMetadata = true;
        settings.outputFolder = out(QStringLiteral("converted"));
        const ProcessingResult result = service.convert(largePng(), settings);
        ASSERT_TRUE(result.success && result.outputPath);
        const std::optional<ImageSource> written = ImageSource::open(*result.outputPath);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->properties().pixelSize, QSize(3000, 2700));
        EXPECT_EQ(written->properties().metadata.tiff.value(QStringLiteral("Make")).toString(),
                  keeps ? QStringLiteral("M") : QString());
    }
}

TEST_F(ExifThroughEveryLibrary, DamagedLargePngFailsWithItsReason) {
    const QByteArray whole = test::readFile(largePng());
    const QString cut = out(QStringLiteral("cut.png"));
    test::writeFile(cut, whole.left(whole.size() * 3 / 4));
    for (const ImageFormat target : {ImageFormat::Bmp, ImageFormat::Tiff}) {
        SCOPED_TRACE(rawValue(target).toStdString());
        ConversionSettings settings;
        settings.targetFormat = target;
        settings.outputFolder = out(QStringLiteral("converted"));
        EXPECT_THROW(converter().convert(cut, settings), ConversionError);
    }
}

TEST_F(ExifThroughEveryLibrary, LargePngResizesRowByRow) {
    ResizeSettings settings;
    settings.preset = ResizePreset::Custom;
    settings.outputFormat = ImageFormat::Jpeg;
    settings.outputFolder = out(QStringLiteral("resized"));
    ImageSize size;
    size.name = QStringLiteral("small");
    size.width = 300;
    settings.customSizes = {size};
    const ResizeResult result = ImageResizeService(WebPCoder::shared()).process(largePng(), settings);
    ASSERT_TRUE(result.success && result.outputPaths);
    ASSERT_EQ(result.outputPaths->size(), 1);
    const std::optional<ImageSource> written = ImageSource::open(result.outputPaths->first());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->properties().pixelSize, QSize(300, 270));
}

// HEIF keeps its EXIF as a block of its own, read apart from the file; JPEG and PNG through the metadata library.
TEST_F(ExifThroughEveryLibrary, SmallFilesOfEveryKindReadTheirMetadata) {
    const QImage small = rowByRowPicture().scaled(64, 48);
    const QByteArray jpeg = test::withExifTags(*encodeImage(small, QStringLiteral("public.jpeg"), {}), cameraTags);
    EncodeOptions carrying;
    carrying.metadata = ExifMetadata::readFromData(jpeg);
    ASSERT_EQ(carrying.metadata->tiff.value(QStringLiteral("Make")).toString(), QStringLiteral("M"));
    for (const char* type : {"public.heic", "public.png", "public.tiff", "org.webmproject.webp"}) {
        SCOPED_TRACE(type);
        const std::optional<QByteArray> bytes = encodeImage(small, QString::fromLatin1(type), carrying);
        ASSERT_TRUE(bytes);
        const std::optional<ImageSource> source = ImageSource::fromData(*bytes);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->properties().metadata.tiff.value(QStringLiteral("Make")).toString(), QStringLiteral("M"));
    }
}

// The rename tool's own metadata of the same file: the capture date its names are made of.
TEST_F(ExifThroughEveryLibrary, RenameToolReadsTheCaptureDate) {
    const std::optional<ImageMetadata> metadata = BatchRenameService().extractMetadata(largePng());
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->width, 3000);
    EXPECT_EQ(metadata->height, 2700);
    ASSERT_TRUE(metadata->creationDate);
    EXPECT_EQ(metadata->creationDate->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-01-01 10:00:00"));
}

class NoRevealer final : public FileRevealer {
public:
    bool reveal(const QString&) override { return false; }
};

// As a person relaunching it: the application opens Image Converter with the file pending, and converts it.
TEST_F(ExifThroughEveryLibrary, TheApplicationConvertsItPendingWhenImageConverterOpens) {
    for (const char* target : {"BMP", "TIFF"}) {
        SCOPED_TRACE(target);
        auto preferences = std::make_unique<MemoryPreferences>();
        preferences->setString(QString::fromLatin1(ImageConverterViewModel::targetFormatKey), QString::fromLatin1(target));
        preferences->setString(QString::fromLatin1(ImageConverterViewModel::outputFolderKey), dir.path());
        {
            FileListStore list(*preferences, ImageConverterViewModel::filesListKey, FileListStore::Diagnostics::Quiet);
            list.append(FileItem::forFile(largePng(), QFileInfo(largePng()).size()));
            list.save();
        }
        KestrovaneApp app(std::move(preferences), std::make_unique<NoRevealer>());
        ImageConverterViewModel* converter = app.models().model<ImageConverterViewModel>();
        ASSERT_TRUE(converter);
        QSignalSpy finished(converter, &ImageWorkflowModel::jobFinished);
        ASSERT_TRUE(finished.wait(kv::test::patienceMs));
        const FileItem entry = converter->files().value(0);
        ASSERT_EQ(entry.status, ProcessingStatus::completed()) << entry.status.errorMessage().toStdString();
        ASSERT_TRUE(entry.outputPath);
        EXPECT_EQ(QFileInfo(*entry.outputPath).suffix(), QString::fromLatin1(target).toLower());
    }
}

} // namespace
