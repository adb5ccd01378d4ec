// SPDX-License-Identifier: MIT
// A file saved anew while it is compressed or converted over itself: the save is newer work than the result made
// from the old content. It stays as saved, nothing made from the old content takes its place, and the job fails
// saying so.
#include "jpeg/JpegFixtures.h"
#include "engine/Errors.h"
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "platform/Localization.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "platform/images/WebPCoder.h"
#include "support/FakeTools.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace kv::test;
namespace types = kv::types;

namespace {

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 4) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

// Grainy, as a scan is: the TIFF kept lossless gains little on it, so the one with JPEG inside comes out smaller.
QImage grainyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 31 + y * 17) % 251, (x * x + y) % 253, (x ^ y) * 7 % 256));
    return image;
}

// Few colours, as a screenshot has: pngquant makes it smaller at any quality.
QImage flatPicture() {
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(qRgb(250, 250, 250));
    for (int y = 45; y < 90; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixel(x, y, qRgb(30, 90, 200));
    return image;
}

QByteArray jpegOf(int width, int height) {
    JpegFixture fixture;
    fixture.width = width;
    fixture.height = height;
    return makeJpeg(fixture);
}

QByteArray encoded(const QString& type, const QImage& image) {
    kv::EncodeOptions options;
    options.lossyQuality = 0.9;
    return kv::encodeImage(image, type, options).value_or(QByteArray());
}

// How an editor saves: a new file renamed over the name (a new inode), or the file written anew where it is;
// the saved picture is of another size, so the file's size changes too. Or as a tool that edits in place and
// keeps the times does: other bytes of the same size written into the same inode, its times then put back. Or
// a new file renamed over the one a link leads to, the link left as it was.
enum class Save { RenamedOver, WrittenInPlace, RewrittenTimesPutBack, SavedThroughLink };

const struct {
    Save how;
    const char* name;
} saves[] = {
    {Save::RenamedOver, "renamed over"},
    {Save::WrittenInPlace, "written in place"},
    {Save::RewrittenTimesPutBack, "rewritten in place, size and times put back"},
    {Save::SavedThroughLink, "saved through a link"},
};

// What the user saves: `other` for a save that changes the size; for one in place that keeps it, the original
// with bytes of its own changed.
QByteArray savedFor(Save how, const QByteArray& original, const QByteArray& other) {
    if (how != Save::RewrittenTimesPutBack)
        return other;
    QByteArray edited = original;
    for (qsizetype at = edited.size() / 2; at < edited.size() / 2 + 16 && at < edited.size(); ++at)
        edited[at] = char(~edited[at]);
    return edited;
}

void renameNewFileOver(const QString& path, const QByteArray& saved) {
    const QString beside = QFileInfo(path).absolutePath() + QStringLiteral("/.editor-save");
    writeFile(beside, saved);
    ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
}

void saveOver(const QString& path, const QByteArray& saved, Save how) {
    switch (how) {
    case Save::RenamedOver:
        renameNewFileOver(path, saved);
        return;
    case Save::WrittenInPlace: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)); // the same inode
        ASSERT_EQ(file.write(saved), saved.size());
        return;
    }
    case Save::RewrittenTimesPutBack:
        rewriteKeepingTimes(path, saved);
        ASSERT_EQ(readFile(path), saved);
        return;
    case Save::SavedThroughLink:
        renameNewFileOver(QFileInfo(path).symLinkTarget(), saved);
        return;
    }
}

// Writes as the system does, but the first write (the result, complete but not yet in place) comes after
// `meanwhile` has run, as the user's doing while the job works.
kv::SafeWrite doingMeanwhile(std::function<void()> meanwhile) {
    auto due = std::make_shared<bool>(true);
    return kv::SafeWrite([=](int fd, const void* data, size_t size) -> ssize_t {
        if (*due) {
            *due = false;
            meanwhile();
        }
        return ::write(fd, data, size);
    });
}

kv::SafeWrite savingMeanwhile(const QString& path, const QByteArray& saved, Save how) {
    return doingMeanwhile([=] { saveOver(path, saved, how); });
}

class ChangedOriginalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(tools.isValid());
    }
    QString write(const QString& name, const QByteArray& bytes) const {
        writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    // The file a job is given: the file itself, or for a save through a link, a link to it under that name.
    QString input(const QString& name, const QByteArray& bytes, Save how) const {
        if (how != Save::SavedThroughLink)
            return write(name, bytes);
        const QString target = write(QStringLiteral("real-") + name, bytes);
        EXPECT_TRUE(QFile::link(target, dir.filePath(name)));
        return dir.filePath(name);
    }
    void clear() const {
        for (const QString& name : folderEntries(dir.path()))
            QFile::remove(dir.filePath(name));
    }
    static kv::Resources realResources() { return kv::Resources({QStringLiteral(KV_BUILD_DIR "/Resources")}); }
    // The input as the user saved it (through its link, which stays a link), nothing of ours beside it, and an
    // error that says what happened.
    template <typename Error>
    void expectSaveKept(const QString& input, const QByteArray& saved, Save how, const std::function<void()>& run,
                        typename Error::Case changed, const char* doneKey) const {
        try {
            run();
            ADD_FAILURE() << "the job went on over the saved file";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), changed) << error.message().toStdString();
            EXPECT_TRUE(error.message().startsWith(kv::L(doneKey))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(kv::L("reason_changed_file_left").arg(QFileInfo(input).fileName())))
                << error.message().toStdString();
        }
        EXPECT_EQ(readFile(input), saved);
        const QString name = QFileInfo(input).fileName();
        if (how == Save::SavedThroughLink) {
            EXPECT_TRUE(QFileInfo(input).isSymLink());
            QStringList both{name, QStringLiteral("real-") + name};
            both.sort();
            EXPECT_EQ(folderEntries(dir.path()), both);
        } else {
            EXPECT_EQ(folderEntries(dir.path()), QStringList{name});
        }
    }

    QTemporaryDir dir;
    FakeTools tools;
};

TEST_F(ChangedOriginalTest, CompressingOverAFileSavedMeanwhileLeavesTheSave) {
    const struct {
        const char* name;
        QString file;
        QByteArray original;
        QByteArray saved;
    } cases[] = {
        {"PNG", "shot.png", pngOf(flatPicture()), pngOf(picture(30, 20))},
        {"JPEG", "photo.jpg", jpegOf(64, 48), jpegOf(40, 30)},
        {"WebP", "photo.webp", kv::WebPCoder::shared().encode(picture(64, 48), 0.9).value_or(QByteArray()),
         kv::WebPCoder::shared().encode(picture(40, 30), 0.9).value_or(QByteArray())},
        {"HEIC", "photo.heic", encoded(types::heic, picture(64, 48)), encoded(types::heic, picture(40, 30))},
        {"TIFF", "scan.tiff", encoded(types::tiff, grainyPicture(256, 192)), encoded(types::tiff, picture(40, 30))},
    };
    for (const auto& save : saves) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + save.name);
            ASSERT_FALSE(c.original.isEmpty());
            const QString input = this->input(c.file, c.original, save.how);
            const QByteArray saved = savedFor(save.how, c.original, c.saved);
            const kv::ImageCompressionService service(kv::PngquantService(realResources()), kv::MozjpegService(),
                                                      kv::WebPCoder::shared(), savingMeanwhile(input, saved, save.how));
            kv::CompressionSettings settings;
            settings.replaceOriginal = true;
            expectSaveKept<kv::CompressionError>(
                input, saved, save.how, [&] { service.compress(input, settings); },
                kv::CompressionError::Case::ChangedWhileCompressing, "error_changed_while_compressing");
            clear();
        }
    }
}

// The save lands while pngquant runs, whichever way the job then goes: a compressed file smaller than the
// original; none smaller, so the original's picture is kept without its text; none smaller, and nothing to take
// out of the original.
TEST_F(ChangedOriginalTest, CompressingOverAPngSavedWhilePngquantRunsLeavesTheSave) {
    const QByteArray saved = pngOf(picture(30, 20));
    const QString savedFile = write("saved.bin", saved);
    const QString input = dir.filePath("shot.png");
    const QByteArray save = "cp '" + QFile::encodeName(savedFile) + "' '" + QFile::encodeName(input)
                            + ".new' && mv '" + QFile::encodeName(input) + ".new' '" + QFile::encodeName(input)
                            + "'\n";
    const QByteArray smaller = "printf '\\211PNG\\r\\n\\032\\n\\0\\0\\0\\0IEND\\256B`\\202' > \"$3\"\n";
    const QByteArray larger = "{ printf '\\211PNG\\r\\n\\032\\n'; head -c 100000 /dev/zero; "
                              "printf '\\0\\0\\0\\0IEND\\256B`\\202'; } > \"$3\"\n";
    const struct {
        const char* name;
        QByteArray original;
        QByteArray pngquant;
    } cases[] = {
        {"smaller", pngOf(flatPicture()), smaller},
        {"not smaller, text taken out", pngWithChunks(flatPicture(), {{"tEXt", QByteArray("Title\0Sunset", 12)}}),
         larger},
        {"not smaller, nothing to take out", pngWithChunks(flatPicture(), {}), larger},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tools.install("Tools/pngquant", save + c.pngquant);
        write("shot.png", c.original);
        const kv::ImageCompressionService service{kv::PngquantService(tools.resources())};
        kv::CompressionSettings settings;
        settings.replaceOriginal = true;
        QFile::remove(savedFile); // not to be counted beside the input
        writeFile(savedFile, saved);
        try {
            service.compress(input, settings);
            ADD_FAILURE() << "the job went on over the saved file";
        } catch (const kv::CompressionError& error) {
            EXPECT_EQ(error.kind(), kv::CompressionError::Case::ChangedWhileCompressing) << error.message().toStdString();
        }
        EXPECT_EQ(readFile(input), saved);
        EXPECT_EQ(folderEntries(dir.path()), (QStringList{"saved.bin", "shot.png"}));
    }
}

TEST_F(ChangedOriginalTest, ConvertingOverAFileSavedMeanwhileLeavesTheSave) {
    const struct {
        const char* name;
        QString file;
        QByteArray original;
        QByteArray saved;
        kv::ImageFormat target;
    } cases[] = {
        {"JPEG to PNG, beside it", "photo.jpg", jpegOf(64, 48), jpegOf(40, 30), kv::ImageFormat::Png},
        {"PNG to PNG, in its place", "shot.png", pngOf(flatPicture()), pngOf(picture(30, 20)), kv::ImageFormat::Png},
        {"JPEG to WebP", "photo.jpg", jpegOf(64, 48), jpegOf(40, 30), kv::ImageFormat::WebP},
        {"JPEG to JPEG, in its place", "photo.jpeg", jpegOf(64, 48), jpegOf(40, 30), kv::ImageFormat::Jpeg},
        {"PNG to TIFF", "shot.png", pngOf(flatPicture()), pngOf(picture(30, 20)), kv::ImageFormat::Tiff},
        {"PNG to ICO", "shot.png", pngOf(flatPicture()), pngOf(picture(30, 20)), kv::ImageFormat::Ico},
        {"PNG to SVG", "shot.png", pngOf(flatPicture()), pngOf(picture(30, 20)), kv::ImageFormat::Svg},
    };
    for (const auto& save : saves) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + save.name);
            const QString input = this->input(c.file, c.original, save.how);
            const QByteArray saved = savedFor(save.how, c.original, c.saved);
            const kv::ImageConversionService service(kv::WebPCoder::shared(), kv::PngquantService(realResources()),
                                                     kv::MozjpegService(), kv::VtracerService(realResources()),
                                                     savingMeanwhile(input, saved, save.how));
            kv::ConversionSettings settings;
            settings.targetFormat = c.target;
            settings.replaceOriginal = true;
            expectSaveKept<kv::ConversionError>(
                input, saved, save.how, [&] { service.convert(input, settings); },
                kv::ConversionError::Case::ChangedWhileConverting, "error_changed_while_converting");
            clear();
        }
    }
}

// Without a save meanwhile, a job that reads the file it replaces goes on as ever, also when another program only
// read the file meanwhile (a thumbnailer, a checksum).
TEST_F(ChangedOriginalTest, AnUnchangedFileIsReplaced) {
    const QString jpeg = write("photo.jpg", jpegOf(64, 48));
    const auto readMeanwhile = [&] { return doingMeanwhile([jpeg] { EXPECT_FALSE(readFile(jpeg).isEmpty()); }); };
    kv::CompressionSettings compress;
    compress.replaceOriginal = true;
    const kv::ImageCompressionService compressor(kv::PngquantService(realResources()), kv::MozjpegService(),
                                                 kv::WebPCoder::shared(), readMeanwhile());
    EXPECT_EQ(compressor.compress(jpeg, compress).outputPath, jpeg);
    kv::ConversionSettings convert;
    convert.replaceOriginal = true;
    convert.targetFormat = kv::ImageFormat::WebP;
    const kv::ImageConversionService converter(kv::WebPCoder::shared(), kv::PngquantService(realResources()),
                                               kv::MozjpegService(), kv::VtracerService(realResources()),
                                               readMeanwhile());
    EXPECT_EQ(converter.convert(jpeg, convert).outputPath, dir.filePath("photo.webp"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"photo.webp"});
}

// A link given to compress over the original becomes the compressed file, and the file it led to stays as it is.
TEST_F(ChangedOriginalTest, AnUnchangedLinkBecomesTheCompressedFile) {
    const QByteArray original = jpegOf(64, 48);
    const QString link = input("photo.jpg", original, Save::SavedThroughLink);
    kv::CompressionSettings settings;
    settings.replaceOriginal = true;
    const kv::ProcessingResult result = kv::ImageCompressionService().compress(link, settings);
    EXPECT_EQ(result.outputPath, link);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_NE(readFile(link), original);
    EXPECT_EQ(readFile(dir.filePath("real-photo.jpg")), original);
}

// The original moved away or deleted meanwhile: nothing is put back under its name, and the reason says it is
// gone rather than left as it is.
TEST_F(ChangedOriginalTest, AFileGoneMeanwhileIsNotBroughtBack) {
    const QByteArray original = jpegOf(64, 48);
    const QString photo = dir.filePath("photo.jpg");
    const auto expectGone = [&](const auto& error, auto changed) {
        EXPECT_EQ(error.kind(), changed);
        EXPECT_TRUE(error.message().contains(kv::L("reason_changed_file_gone").arg("photo.jpg")))
            << error.message().toStdString();
        EXPECT_EQ(folderEntries(dir.path()), QStringList{"moved.jpg"});
        clear();
    };
    const auto moveAway = [&] {
        return doingMeanwhile([&] { ASSERT_TRUE(QFile::rename(photo, dir.filePath("moved.jpg"))); });
    };
    for (const kv::ImageFormat target : {kv::ImageFormat::Jpeg, kv::ImageFormat::Png}) {
        write("photo.jpg", original);
        const kv::ImageConversionService converter(kv::WebPCoder::shared(), kv::PngquantService(realResources()),
                                                   kv::MozjpegService(), kv::VtracerService(realResources()),
                                                   moveAway());
        kv::ConversionSettings settings;
        settings.replaceOriginal = true;
        settings.targetFormat = target;
        try {
            converter.convert(photo, settings);
            ADD_FAILURE() << "the converted file took the place of one moved away";
        } catch (const kv::ConversionError& error) {
            expectGone(error, kv::ConversionError::Case::ChangedWhileConverting);
        }
    }
    write("photo.jpg", original);
    const kv::ImageCompressionService compressor(kv::PngquantService(realResources()), kv::MozjpegService(),
                                                 kv::WebPCoder::shared(), moveAway());
    kv::CompressionSettings settings;
    settings.replaceOriginal = true;
    try {
        compressor.compress(photo, settings);
        ADD_FAILURE() << "the compressed file took the place of one moved away";
    } catch (const kv::CompressionError& error) {
        expectGone(error, kv::CompressionError::Case::ChangedWhileCompressing);
    }
}

// Between the job's reading and its result taking the original's place, what leaves the original's bytes as they
// were refuses nothing, whatever it does to the file's times and change time: a chmod (the result takes the new
// permissions), a hard link a backup makes of it (the backup keeps the original), an attribute, its times.
TEST_F(ChangedOriginalTest, WhatLeavesTheBytesAsTheyWereRefusesNothing) {
    const QString backup = dir.filePath("backup.jpg");
    const struct {
        const char* name;
        std::function<void(const QString& file)> meanwhile;
        mode_t mode;
    } cases[] = {
        {"permissions changed", [](const QString& file) { ASSERT_EQ(::chmod(QFile::encodeName(file), 0604), 0); }, 0604},
        {"a hard link made as a backup",
         [backup](const QString& file) { ASSERT_EQ(::link(QFile::encodeName(file), QFile::encodeName(backup)), 0); },
         0640},
        {"times set to others",
         [](const QString& file) {
             const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file), times, 0), 0);
         },
         0640},
        {"an attribute set",
         [](const QString& file) {
             const int set = ::setxattr(QFile::encodeName(file), "user.kv.tag", "blue", 4, 0);
             ASSERT_TRUE(set == 0 || errno == ENOTSUP) << "only a file system without user attributes may refuse one";
         },
         0640},
    };
    const QByteArray original = jpegOf(64, 48);
    const struct {
        const char* name;
        QString output;
        std::function<kv::ProcessingResult(const QString& input, kv::SafeWrite writer)> run;
    } jobs[] = {
        {"compress", "photo.jpg",
         [](const QString& input, kv::SafeWrite writer) {
             kv::CompressionSettings settings;
             settings.replaceOriginal = true;
             return kv::ImageCompressionService(kv::PngquantService(realResources()), kv::MozjpegService(),
                                                kv::WebPCoder::shared(), std::move(writer))
                 .compress(input, settings);
         }},
        {"convert to PNG, beside it", "photo.png",
         [](const QString& input, kv::SafeWrite writer) {
             kv::ConversionSettings settings;
             settings.replaceOriginal = true;
             settings.targetFormat = kv::ImageFormat::Png;
             return kv::ImageConversionService(kv::WebPCoder::shared(), kv::PngquantService(realResources()),
                                               kv::MozjpegService(), kv::VtracerService(realResources()),
                                               std::move(writer))
                 .convert(input, settings);
         }},
    };
    for (const auto& job : jobs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(job.name) + ", " + c.name);
            const QString input = write("photo.jpg", original);
            ASSERT_EQ(::chmod(QFile::encodeName(input), 0640), 0);
            const kv::ProcessingResult result = job.run(input, doingMeanwhile([&] { c.meanwhile(input); }));
            const QString output = dir.filePath(job.output);
            EXPECT_EQ(result.outputPath, output);
            EXPECT_NE(readFile(output), original);
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(output), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.mode);
            if (QFileInfo::exists(backup)) {
                EXPECT_EQ(readFile(backup), original) << "the backup keeps the original";
            }
            clear();
        }
    }
}

// The job's reading fails because the original is no longer what the job noted: saved over with what is no
// picture, or cut short mid-copy, or deleted. The row says the file changed or is gone, not that it is damaged
// or that there is no such file; one copied over stays as it is now.
TEST_F(ChangedOriginalTest, AReadThatFailsOnAChangedOrGoneOriginalSaysSo) {
    const QByteArray original = jpegOf(64, 48);
    const QByteArray other = jpegOf(40, 30);
    const struct {
        const char* name;
        std::optional<QByteArray> now; // nothing: deleted
        const char* reason;
    } cases[] = {
        {"copied over by what is no picture", QByteArray("not a picture at all"), "reason_changed_file_left"},
        {"copied over, the copy cut short", other.left(other.size() / 3), "reason_changed_file_left"},
        {"deleted", std::nullopt, "reason_changed_file_gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto change = [&](const QString& input) {
            if (c.now) {
                writeFile(input, *c.now); // in place, as cp does
            } else {
                ASSERT_TRUE(QFile::remove(input));
            }
        };
        const QString reason = kv::L(c.reason).arg("photo.jpg");
        const auto expectSaid = [&](const auto& error, auto changed) {
            EXPECT_EQ(error.kind(), changed) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(reason)) << error.message().toStdString();
            EXPECT_EQ(folderEntries(dir.path()), c.now ? QStringList{"photo.jpg"} : QStringList{});
            if (c.now) {
                EXPECT_EQ(readFile(dir.filePath("photo.jpg")), *c.now);
            }
        };

        const QString input = write("photo.jpg", original);
        kv::CompressionSettings compress;
        compress.replaceOriginal = true;
        compress.originalAsRead = kv::userfiles::fingerprint(input); // as the job noted it when it began
        change(input);
        try {
            kv::ImageCompressionService().compress(input, compress);
            ADD_FAILURE() << "compressed";
        } catch (const kv::CompressionError& error) {
            expectSaid(error, kv::CompressionError::Case::ChangedWhileCompressing);
        }
        clear();

        write("photo.jpg", original);
        kv::ConversionSettings convert;
        convert.replaceOriginal = true;
        convert.targetFormat = kv::ImageFormat::Png;
        convert.originalAsRead = kv::userfiles::fingerprint(input);
        change(input);
        try {
            kv::ImageConversionService().convert(input, convert);
            ADD_FAILURE() << "converted";
        } catch (const kv::ConversionError& error) {
            expectSaid(error, kv::ConversionError::Case::ChangedWhileConverting);
        }
        clear();
    }
}

// Compressed into a folder, a file saved over while the job runs (here while pngquant reads it, which then fails
// on what it finds) is said to have changed, not to be damaged: the job noted the file before it read it.
TEST_F(ChangedOriginalTest, AJobIntoAFolderWhoseFileIsSavedOverMeanwhileSaysSo) {
    const QString input = write("shot.png", pngOf(picture(64, 48)));
    tools.install(QStringLiteral("Tools/pngquant"),
                  "for a; do last=\"$a\"; done\nprintf 'not a picture' > \"$last\"\nexit 1\n");
    const kv::ImageCompressionService service(kv::PngquantService(tools.resources()), kv::MozjpegService());
    kv::CompressionSettings settings;
    settings.outputFolder = dir.filePath("out");
    try {
        service.compress(input, settings);
        ADD_FAILURE() << "compressed";
    } catch (const kv::CompressionError& error) {
        EXPECT_EQ(error.kind(), kv::CompressionError::Case::ChangedWhileCompressing) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(kv::L("reason_changed_file_left").arg("shot.png")))
            << error.message().toStdString();
    }
    EXPECT_EQ(readFile(input), "not a picture");
}

// Compressed into a folder of its own, a file deleted before it was read is said to be gone.
TEST_F(ChangedOriginalTest, AFileDeletedBeforeItWasReadIsSaidToBeGone) {
    const QString input = dir.filePath("photo.jpg");
    kv::CompressionSettings settings;
    settings.outputFolder = dir.filePath("out");
    try {
        kv::ImageCompressionService().compress(input, settings);
        ADD_FAILURE() << "compressed";
    } catch (const kv::CompressionError& error) {
        EXPECT_EQ(error.kind(), kv::CompressionError::Case::ChangedWhileCompressing);
        EXPECT_TRUE(error.message().contains(kv::L("reason_changed_file_gone").arg("photo.jpg")))
            << error.message().toStdString();
    }
}

} // namespace
