// SPDX-License-Identifier: MIT
// Pictures cut short, pictures of rare kinds and formats a tool does not take, through every tool: a cut file
// fails saying so (never a mostly black picture), a whole one of the same kind still passes, compress refuses
// what it cannot write again before reading it, and no tool takes a camera's preview for its raw photo.
#include "engine/Errors.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "engine/resize/ImageResizeService.h"
#include "platform/ChildProcess.h"
#include "platform/ContentTypes.h"
#include "platform/Localization.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"
#include "support/ExifFixtures.h"
#include "support/ImageBytes.h"
#include "support/RareImages.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"
#include "support/VisibleChange.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QDirIterator>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

const QString kBuildResources = QStringLiteral(KV_BUILD_DIR "/Resources");

// A smooth picture with flat blocks, which every coder keeps close.
QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(255 * x / width, 255 * y / height, (x / 16 + y / 16) % 2 ? 220 : 40));
    }
    return image;
}

QByteArray encoded(const QImage &image, const QString &type) {
    return encodeImage(image, type, EncodeOptions{}).value_or(QByteArray());
}

QByteArray qtWritten(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// An icon file holding each picture as Qt writes a one-icon file, behind one directory.
QByteArray iconOf(const QList<QImage> &sizes) {
    QByteArray directory("\0\0\1\0", 4);
    directory.append(char(sizes.size()));
    directory.append('\0');
    QByteArray images;
    const quint32 start = quint32(6 + 16 * sizes.size());
    for (const QImage &size : sizes) {
        const QByteArray one = qtWritten(size, "ico");
        QByteArray entry = one.mid(6, 16);
        qToLittleEndian<quint32>(start + quint32(images.size()), entry.data() + 12);
        directory.append(entry);
        images.append(one.mid(qFromLittleEndian<quint32>(one.constData() + 18)));
    }
    return directory + images;
}

class DamagedPictures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.isValid() && scratch.isValid()); }

    QString write(const QString &name, const QByteArray &bytes) const {
        const QString path = work.filePath(name);
        test::writeFile(path, bytes);
        return path;
    }
    QString out(const QString &tool) const { return work.filePath(QStringLiteral("out-") + tool); }

    // What a tool made of the file: the files it wrote, or the message it failed with.
    struct Outcome {
        QStringList written;
        QString failure;
    };
    static Outcome run(const std::function<QStringList()> &tool) {
        Outcome outcome;
        try {
            outcome.written = tool();
        } catch (const Error &error) {
            outcome.failure = error.message();
        }
        return outcome;
    }
    Outcome convert(const QString &path, ImageFormat target = ImageFormat::Png, bool keepMetadata = false,
                    bool replace = false) const {
        const Resources resources({kBuildResources});
        const ImageConversionService service(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                             VtracerService(resources));
        ConversionSettings settings;
        settings.targetFormat = target;
        settings.preserveMetadata = keepMetadata;
        settings.replaceOriginal = replace;
        settings.outputFolder = out(QStringLiteral("convert"));
        return run([&] { return QStringList{*service.convert(path, settings).outputPath}; });
    }
    Outcome compress(const QString &path, double quality = 80, bool replace = false) const {
        const ImageCompressionService service{PngquantService(Resources({kBuildResources}))};
        CompressionSettings settings;
        settings.quality = quality;
        settings.replaceOriginal = replace;
        settings.outputFolder = out(QStringLiteral("compress"));
        return run([&] { return QStringList{*service.compress(path, settings).outputPath}; });
    }
    Outcome resize(const QString &path) const {
        ResizeSettings settings;
        settings.preset = ResizePreset::Custom;
        ImageSize half;
        half.name = QStringLiteral("half");
        half.scale = 0.5;
        ImageSize small;
        small.name = QStringLiteral("small");
        small.width = 24;
        settings.customSizes = {half, small};
        settings.outputFolder = out(QStringLiteral("resize"));
        return run([&] { return *ImageResizeService(WebPCoder::shared()).process(path, settings).outputPaths; });
    }
    static QImage readImage(const QString &path) {
        const std::optional<ImageSource> source = ImageSource::open(path);
        return source ? source->decodeFirstImage().value_or(QImage()) : QImage();
    }
    // Image files left in the tools' output folders.
    QStringList outputsLeft() const {
        QStringList left;
        for (const char *tool : {"convert", "compress", "resize"}) {
            QDirIterator files(out(QString::fromLatin1(tool)), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext())
                left.append(files.next());
        }
        return left;
    }

    QTemporaryDir work;
    QTemporaryDir scratch;
    const test::ScopedEnvironment tmpdir{"TMPDIR", QFile::encodeName(scratch.path())};
};

struct Kind {
    const char *name; // the file's name, which says its kind
    QByteArray whole;
    qsizetype header; // the bytes before the image data
    bool compressed;  // a kind the compress tool takes
};

QList<Kind> kinds() {
    const QImage photo = picture(120, 80);
    const QImage indexed = test::indexedPicture(120, 80, 200);
    const QByteArray png = encoded(photo, types::png);
    const QByteArray jpeg = encoded(photo, types::jpeg);
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    const QByteArray heic = encoded(photo, types::heic);
    const QByteArray rle8 = test::runLengthBmpOf(indexed, 8);
    const QByteArray rle4 = test::runLengthBmpOf(test::indexedPicture(120, 80, 16), 4);
    const QByteArray ico = iconOf({picture(64, 64), picture(32, 32), picture(16, 16)});
    return {
        {"photo.png", png, png.indexOf("IDAT") - 4, true},
        {"photo.jpg", jpeg, scan + 2 + qFromBigEndian<quint16>(jpeg.constData() + scan + 2), true},
        {"photo.webp", encoded(photo, types::webp), 20, true},
        {"photo.heic", heic, heic.indexOf("mdat") + 4, true},
        {"photo.tiff", encoded(photo, types::tiff), 8, true},
        {"plain.bmp", encoded(photo, types::bmp), 54, true},
        {"rle8.bmp", rle8, 54 + 1024, true},
        {"rle4.bmp", rle4, 54 + 64, true},
        {"picture.gif", test::gifOf(indexed), 13 + 768, false},
        {"icon.ico", ico, 6 + 16 * 3, false},
    };
}

// Half a file, or its header alone, fails in every tool with the reason that it ends early, and leaves nothing.
TEST_F(DamagedPictures, ACutPictureFailsInEveryToolSayingItEndsEarly) {
    const QString endsEarly = L("error_cannot_read_image") + QLatin1Char(' ') + ImageSource::dataEndsEarlyReason();
    for (const Kind &kind : kinds()) {
        for (const auto &[cut, length] : {std::pair{"half", kind.whole.size() / 2}, std::pair{"header", kind.header}}) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << cut);
            ASSERT_GT(length, 0);
            const QString path = write(QString::fromLatin1(kind.name), kind.whole.left(length));
            EXPECT_EQ(convert(path).failure.toStdString(), endsEarly.toStdString());
            EXPECT_EQ(convert(path, ImageFormat::WebP).failure.toStdString(), endsEarly.toStdString());
            if (kind.compressed) {
                EXPECT_EQ(compress(path).failure.toStdString(), endsEarly.toStdString());
            }
            EXPECT_EQ(resize(path).failure.toStdString(), endsEarly.toStdString());
            EXPECT_TRUE(outputsLeft().isEmpty()) << outputsLeft().join(' ').toStdString();
        }
    }
}

// A file one byte short either fails so, or holds its whole picture (a GIF's trailer, half the closing code of
// a run-length BMP) and converts into the same picture as the whole file: never into a damaged one.
TEST_F(DamagedPictures, OneByteShortFailsOrKeepsTheWholePicture) {
    const QString endsEarly = L("error_cannot_read_image") + QLatin1Char(' ') + ImageSource::dataEndsEarlyReason();
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        const QString name = QString::fromLatin1(kind.name);
        const Outcome whole = convert(write(QStringLiteral("whole-") + name, kind.whole));
        ASSERT_TRUE(whole.failure.isEmpty()) << whole.failure.toStdString();
        const Outcome cut = convert(write(QStringLiteral("cut-") + name, kind.whole.chopped(1)));
        if (cut.failure.isEmpty())
            EXPECT_EQ(test::largestDifference(readImage(cut.written.first()), readImage(whole.written.first())), 0);
        else
            EXPECT_EQ(cut.failure.toStdString(), endsEarly.toStdString());
    }
}

// Whole files of every kind, and the ways whole files end that browsers show, pass every tool; the GIF and BMP
// kinds come out as their pictures, not as a picture filled in.
TEST_F(DamagedPictures, WholePicturesOfEveryKindStillPass) {
    const QImage indexed = test::indexedPicture(120, 80, 200);
    QList<Kind> cases = kinds();
    const QByteArray animation = test::gifOf(indexed, {3, true, true});
    const qsizetype secondFrame = animation.indexOf(QByteArray("\x21\xF9\x04", 3), animation.size() / 3);
    cases += {
        {"no-trailer.gif", test::gifOf(indexed, {1, false, false}), 0, false},
        {"trailing.gif", test::gifOf(indexed) + QByteArray(500, 'x'), 0, false},
        {"animation.gif", animation, 0, false},
        {"animation-cut-after-its-first-frame.gif", animation.left(secondFrame + 100), 0, false},
        {"turned.jpg", test::withExifTags(encoded(picture(120, 80), types::jpeg), {{"Exif.Image.Orientation", "6"}}), 0,
         true},
        {"animation.webp", test::animatedWebP(QSize(60, 40)), 0, false},
    };
    const QImage expectedIndexed = indexed.convertToFormat(QImage::Format_RGB32);
    for (const Kind &kind : cases) {
        SCOPED_TRACE(kind.name);
        const QString path = write(QString::fromLatin1(kind.name), kind.whole);
        const Outcome converted = convert(path);
        ASSERT_TRUE(converted.failure.isEmpty()) << converted.failure.toStdString();
        const QString name = QString::fromLatin1(kind.name);
        if (name.endsWith(QLatin1String(".gif")) || name == QLatin1String("rle8.bmp")) {
            EXPECT_EQ(test::largestDifference(readImage(converted.written.first()), expectedIndexed), 0);
        }
        if (name == QLatin1String("turned.jpg")) {
            EXPECT_EQ(readImage(converted.written.first()).size(), QSize(80, 120));
        }
        if (kind.compressed) {
            const Outcome compressed = compress(path);
            EXPECT_TRUE(compressed.failure.isEmpty()) << compressed.failure.toStdString();
        }
        const Outcome resized = resize(path);
        EXPECT_TRUE(resized.failure.isEmpty()) << resized.failure.toStdString();
        EXPECT_EQ(resized.written.size(), 2);
    }
}

// A PNG's orientation and profile hold whatever chunks come before them (ones other readers stop at, more than
// a thousand): converted, it comes out upright in its colours; compressed, it still shows upright, in its colours.
TEST_F(DamagedPictures, ATurnedPngStaysUprightWhateverComesBeforeItsOrientation) {
    const QImage stored = picture(64, 32);
    const QImage upright = stored.transformed(QTransform().rotate(90)); // what orientation 6 shows
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    using Chunks = QList<std::pair<QByteArray, QByteArray>>;
    const Chunks after{{"iCCP", QByteArray("P3\0\0", 4) + qCompress(icc).mid(4)},
                       {"eXIf", test::exifBlockWith({{"Exif.Image.Orientation", "6"}})}};
    Chunks thousandAndOne;
    for (int i = 0; i < 1001; ++i)
        thousandAndOne.append({"tEXt", QByteArray("Comment\0", 8) + QByteArray::number(i)});
    const struct {
        const char *name;
        Chunks before;
    } cases[] = {
        {"an empty text chunk", {{"tEXt", {}}}},
        {"a text chunk without its keyword", {{"tEXt", "no keyword"}}},
        {"1,001 text chunks", thousandAndOne},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("turned.png"), test::pngWithChunks(stored, c.before + after));
        const Outcome converted = convert(path, ImageFormat::Jpeg);
        ASSERT_TRUE(converted.failure.isEmpty()) << converted.failure.toStdString();
        const Outcome compressed = compress(path, 30);
        ASSERT_TRUE(compressed.failure.isEmpty()) << compressed.failure.toStdString();
        for (const QString &output : {converted.written.first(), compressed.written.first()}) {
            SCOPED_TRACE(output.toStdString());
            const std::optional<ImageSource> source = ImageSource::open(output);
            ASSERT_TRUE(source);
            EXPECT_EQ(source->properties().iccProfile, icc);
            const QImage shown = source->decodeFirstImage().value_or(QImage());
            EXPECT_EQ(shown.size(), QSize(32, 64));
            // The JPEG rings at the picture's sharp edges, by well under half the range; a picture turned the other
            // way differs by nearly all of it.
            EXPECT_LE(test::largestDifference(shown, upright), 100);
        }
    }
}

// A PNG's EXIF kept as hex in a text chunk (compressed, plain or international) behind an empty text chunk, which
// stops the metadata library: converted it comes out upright, its EXIF kept when asked (orientation 1 then), and
// compressed it still shows upright.
TEST_F(DamagedPictures, APngWhoseExifIsHexTextBehindAnEmptyTextChunkComesOutUpright) {
    const QImage stored = picture(64, 32);
    const QImage upright = stored.transformed(QTransform().rotate(90));
    const QByteArray exif = QByteArray("Exif\0\0", 6)
                            + test::exifBlockWith({{"Exif.Image.Orientation", "6"}, {"Exif.Image.Make", "Kestrel"}});
    for (const QByteArray type : {"zTXt", "tEXt", "iTXt"}) {
        SCOPED_TRACE(type.toStdString());
        const QByteArray raw = test::rawProfileChunk(type, "Raw profile type exif", exif, true);
        const QString path =
            write(QStringLiteral("turned.png"), test::pngWithChunks(stored, {{"tEXt", {}}, {type, raw}}));
        const Outcome jpeg = convert(path, ImageFormat::Jpeg, true);
        const Outcome png = convert(path);
        const Outcome compressed = compress(path);
        for (const Outcome &outcome : {jpeg, png, compressed}) {
            ASSERT_TRUE(outcome.failure.isEmpty()) << outcome.failure.toStdString();
            EXPECT_LE(test::largestDifference(readImage(outcome.written.first()), upright), 100)
                << outcome.written.first().toStdString();
        }
        const test::ExifTags kept = test::exifTagsOf(userfiles::read(jpeg.written.first()));
        EXPECT_EQ(kept.count("Exif.Image.Make") ? kept.at("Exif.Image.Make") : std::string(), "Kestrel");
        EXPECT_EQ(kept.count("Exif.Image.Orientation") ? kept.at("Exif.Image.Orientation") : std::string(), "1");
    }
}

// A 96 x 64 TIFF of orientation 6 shows 64 x 96: converted, and compressed into JPEG inside the TIFF or without
// loss, a BigTIFF as a classic one.
TEST_F(DamagedPictures, ATurnedBigTiffComesOutUprightAsAClassicOneDoes) {
    const QImage stored = picture(96, 64);
    const QImage upright = stored.transformed(QTransform().rotate(90));
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "BigTIFF" : "classic TIFF");
        const QString path = write(QStringLiteral("turned.tif"), test::rgbTiffOf(stored, 6, big));
        const Outcome outcomes[] = {convert(path), convert(path, ImageFormat::Jpeg), convert(path, ImageFormat::Tiff),
                                    compress(path, 80), compress(path, 100)};
        for (const Outcome &outcome : outcomes) {
            ASSERT_TRUE(outcome.failure.isEmpty()) << outcome.failure.toStdString();
            EXPECT_LE(test::largestDifference(readImage(outcome.written.first()), upright), 100)
                << outcome.written.first().toStdString();
        }
    }
}

// A format the tool cannot write again is refused from the file's first bytes: nothing more is read, no SVG is
// drawn, no folder is made; the message names the format.
TEST_F(DamagedPictures, CompressRefusesWhatItCannotWriteBeforeReadingIt) {
    // Far more than a first look reads, so a reader that went on would show.
    const QByteArray filler(2 << 20, ' ');
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000">)" + filler
                           + R"(<rect width="30000" height="30000" fill="red"/></svg>)";
    const struct {
        const char *name;
        QByteArray bytes;
        const char *format;
    } cases[] = {
        {"drawing.svg", svg, "SVG"},
        {"drawing.png", svg, "SVG"}, // the content decides, as the list lets a .png in
        {"picture.gif", test::gifOf(picture(40, 30)) + filler, "GIF"},
        {"icon.ico", iconOf({picture(32, 32)}) + filler, "ICO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        const qint64 before = userfiles::bytesReadOnThisThread();
        const Outcome outcome = compress(path);
        EXPECT_LE(userfiles::bytesReadOnThisThread() - before, 4096);
        EXPECT_EQ(outcome.failure.toStdString(),
                  (L("error_format_not_compressed") + QLatin1Char(' ')
                   + L("reason_format_not_compressed").arg(QString::fromLatin1(c.format)))
                      .toStdString());
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("compress"))));
    }
}

// A picture of another format under a .webp name goes the WebP way, which says what the file really is.
TEST_F(DamagedPictures, CompressSaysWhatAPictureNamedWebPReallyIs) {
    const QImage photo = picture(60, 40);
    for (const auto &[type, format] : {std::pair{types::heic, "HEIC"}, std::pair{types::png, "PNG"}}) {
        SCOPED_TRACE(format);
        const QString path = write(QStringLiteral("named.webp"), encoded(photo, type));
        EXPECT_EQ(compress(path).failure.toStdString(),
                  (L("error_cannot_read_image") + QLatin1Char(' ')
                   + L("reason_content_not_as_named").arg(QString::fromLatin1(format), QStringLiteral("WebP")))
                      .toStdString());
    }
}

// A whole icon of several sizes is not an animation, and replacing it would lose its other sizes.
TEST_F(DamagedPictures, AnIconOfSeveralSizesIsNotCalledAnimated) {
    const QString path = write(QStringLiteral("icon.ico"), iconOf({picture(48, 48), picture(16, 16)}));
    const Resources resources({kBuildResources});
    const ImageConversionService service(WebPCoder::shared(), PngquantService(resources), MozjpegService(),
                                         VtracerService(resources));
    ConversionSettings settings;
    settings.targetFormat = ImageFormat::Png;
    settings.replaceOriginal = true;
    try {
        service.convert(path, settings);
        ADD_FAILURE() << "replaced";
    } catch (const ConversionError &error) {
        EXPECT_EQ(error.kind(), ConversionError::Case::MultiframeNotSupported);
        EXPECT_TRUE(error.message().contains(QLatin1String("multi-size"))) << error.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(path));
}

// A 16-bit CMYK TIFF goes through every tool as the same picture stored at 8 bits does.
TEST_F(DamagedPictures, DeepCmykTiffGoesThroughEveryToolAsEightBitDoes) {
    const QImage photo = picture(90, 60);
    const QString eight = write(QStringLiteral("eight.tiff"), test::cmykTiffOf(photo, 8));
    const QString deep = write(QStringLiteral("deep.tiff"), test::cmykTiffOf(photo, 16));
    const QString planes = write(QStringLiteral("planes.tiff"), test::cmykTiffOf(photo, 16, false, true));
    const auto compare = [&](const Outcome &expected, const Outcome &actual, int tolerance) {
        ASSERT_TRUE(expected.failure.isEmpty()) << expected.failure.toStdString();
        ASSERT_TRUE(actual.failure.isEmpty()) << actual.failure.toStdString();
        ASSERT_EQ(expected.written.size(), actual.written.size());
        for (qsizetype i = 0; i < expected.written.size(); ++i) {
            const QImage a = readImage(expected.written[i]);
            ASSERT_FALSE(a.isNull());
            EXPECT_LE(test::largestDifference(a, readImage(actual.written[i])), tolerance);
        }
    };
    for (const QString &path : {deep, planes}) {
        SCOPED_TRACE(path.toStdString());
        compare(convert(eight), convert(path), 0);
        EXPECT_LE(test::largestDifference(readImage(convert(path).written.first()), photo), 3)
            << "the colours come back";
        compare(convert(eight, ImageFormat::Jpeg), convert(path, ImageFormat::Jpeg), 1);
        compare(compress(eight, 100), compress(path, 100), 0);
        compare(resize(eight), resize(path), 0);
    }
}

// kvengine resize lists the files of a set made in part, fails its line with the sizes it missed, and prints
// each missed size with its reason on its diagnostic stream (stdout holds JSON lines only).
TEST_F(DamagedPictures, KvengineResizeListsWhatASetMadeInPartWrote) {
    const QString source = write(QStringLiteral("wide.png"), test::pngOf(picture(120, 80)));
    ChildProcess::Options options;
    options.wallClockLimit = std::chrono::minutes(2); // far beyond a few small sizes; only a hang reaches it
    const ChildProcess::Result result =
        ChildProcess::run(QStringLiteral(KV_BUILD_DIR "/bench/kvengine"),
                          {QStringLiteral("resize"), source, QStringLiteral("--format"), QStringLiteral("WebP"),
                           QStringLiteral("--size"), QStringLiteral("small:24x16"), QStringLiteral("--size"),
                           QStringLiteral("huge:16384x8"), QStringLiteral("--out"), out(QStringLiteral("resize"))},
                          options);
    ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited);
    EXPECT_EQ(result.exitCode, 1);
    QJsonObject line;
    for (const QByteArray &text : result.standardOutput.split('\n')) {
        if (text.startsWith('{'))
            line = QJsonDocument::fromJson(text).object();
    }
    EXPECT_FALSE(line.value(QStringLiteral("ok")).toBool());
    const QJsonArray outputs = line.value(QStringLiteral("outputs")).toArray();
    ASSERT_EQ(outputs.size(), 1);
    const QString written = outputs.at(0).toString();
    EXPECT_TRUE(written.endsWith(QLatin1String("wide_small.webp"))) << written.toStdString();
    EXPECT_EQ(readImage(written).size(), QSize(24, 16));
    EXPECT_EQ(line.value(QStringLiteral("output")).toString(), written);
    EXPECT_EQ(line.value(QStringLiteral("size")).toInteger(), QFileInfo(written).size());
    EXPECT_EQ(line.value(QStringLiteral("error")).toString(),
              L("resize_error_sizes_not_made").arg(QStringLiteral("huge")));
    const QList<QByteArray> lines = result.standardError.split('\n');
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QByteArray &text) {
        return text.contains("huge: ") && text.contains(WebPCoder::whyNotEncodable(QSize(16384, 8)).toUtf8());
    })) << result.standardError.toStdString();
}

// Camera raw photos, and TIFF files whose first image is only a preview of the picture stored in a SubIFD, fail in
// every tool saying why, with or without Replace Original; each file stays as it was, and nothing is made of its
// preview.
TEST_F(DamagedPictures, NoToolTakesAPreviewForThePicture) {
    const QImage preview = picture(16, 12);
    const QImage photo = picture(96, 72);
    using test::SubIfdTiff;
    const QByteArray dng = test::subIfdTiffOf(SubIfdTiff{preview, photo, true, /*dng=*/true});
    const QByteArray scan = test::subIfdTiffOf(SubIfdTiff{preview, photo});
    const QByteArray bigScan = test::subIfdTiffOf(SubIfdTiff{preview, photo, true, false, /*big=*/true});
    const QString named = L("reason_camera_raw_named");
    const QString previewFirst = L("reason_tiff_preview_first").arg(QStringLiteral("16"), QStringLiteral("12"));
    const struct {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        // The name decides whatever the content: a raw photo is no TIFF (nor a JPEG) to any tool.
        {"photo.dng", dng, named.arg(QStringLiteral("photo.dng"), QStringLiteral("DNG"))},
        {"DSC_0001.NEF", scan, named.arg(QStringLiteral("DSC_0001.NEF"), QStringLiteral("NEF"))},
        {"DSC00001.arw", bigScan, named.arg(QStringLiteral("DSC00001.arw"), QStringLiteral("ARW"))},
        {"IMG_0001.CR2", encoded(photo, types::jpeg), named.arg(QStringLiteral("IMG_0001.CR2"), QStringLiteral("CR2"))},
        // Under a name that says TIFF, or nothing, the content tells.
        {"renamed-dng.tif", dng, L("reason_camera_raw_content")},
        {"dng-without-extension", dng, L("reason_camera_raw_content")},
        {"scan.tif", scan, previewFirst},
        {"scan-big.tiff", bigScan, previewFirst},
        {"scan-without-extension", scan, previewFirst},
    };
    QStringList inputs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        inputs.append(path);
        const std::string expected = (L("error_cannot_read_image") + QLatin1Char(' ') + c.reason).toStdString();
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(replace ? "replacing the original" : "into a folder");
            EXPECT_EQ(compress(path, 60, replace).failure.toStdString(), expected);
            for (const ImageFormat target : allImageFormats)
                EXPECT_EQ(convert(path, target, false, replace).failure.toStdString(), expected)
                    << rawValue(target).toStdString();
        }
        EXPECT_EQ(resize(path).failure.toStdString(), expected);
        EXPECT_EQ(test::readFile(path), c.bytes);
    }
    // Nothing of any preview beside the inputs, nor in an output folder.
    QStringList files;
    QDirIterator all(work.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (all.hasNext())
        files.append(all.next());
    files.sort();
    inputs.sort();
    EXPECT_EQ(files, inputs);
}

// A picture stored first with a reduced copy in a SubIFD after it (as pyramid TIFFs keep theirs), and a plain TIFF
// without an extension, are read as ever: at the picture's own size.
TEST_F(DamagedPictures, APictureStoredFirstIsStillRead) {
    const QImage photo = picture(96, 72);
    const QString pyramid = write(QStringLiteral("pyramid.tif"),
                                  test::subIfdTiffOf(test::SubIfdTiff{photo, picture(24, 18), /*firstReduced=*/false}));
    const QString plain = write(QStringLiteral("scan"), test::rgbTiffOf(photo, 1, false));
    for (const QString &path : {pyramid, plain}) {
        SCOPED_TRACE(path.toStdString());
        const Outcome converted = convert(path);
        ASSERT_EQ(converted.failure.toStdString(), "");
        EXPECT_EQ(readImage(converted.written.value(0)).size(), photo.size());
        const Outcome resized = resize(path);
        EXPECT_EQ(resized.failure.toStdString(), "");
        EXPECT_EQ(resized.written.size(), 2);
    }
}

} // namespace
