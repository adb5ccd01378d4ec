// SPDX-License-Identifier: MIT
// A file saved anew while its tool works over it with Replace Original on: the saved file stays as saved, and its
// row fails saying the file changed.
#include "engine/compression/ImageCompressionService.h"
#include "engine/conversion/ImageConversionService.h"
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/images/WebPCoder.h"
#include "support/FakeTools.h"
#include "support/ImageBytes.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/ImageCompressViewModel.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ToolServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

using kv::ProcessingStatus;
using namespace kv::test;

namespace {

// A solid RGB32 picture encoded by pngOf. Sizes and colours differ between the input and the save,
// so their bytes tell them apart.
QByteArray pngPicture(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return pngOf(image);
}

// The user saves `saved` over `path` at the first write of the job's result: as editors do (a new file renamed
// over the name), or as tools that edit in place do (the same inode, then its size and times put back).
enum class Save { RenamedOver, RewrittenTimesPutBack };

// Returns a SafeWrite that performs the save once, before the first ::write it forwards. Each
// later call only forwards data to fd and returns ::write's result. The flag lives behind a
// shared_ptr captured by value, so every copy of the SafeWrite shares it and the save still
// happens once.
kv::SafeWrite savingMeanwhile(const QString& path, const QByteArray& saved, Save how = Save::RenamedOver) {
    auto due = std::make_shared<bool>(true);
    return kv::SafeWrite([=](int fd, const void* data, size_t size) -> ssize_t {
        if (*due) {
            *due = false;
            if (how == Save::RewrittenTimesPutBack) {
                rewriteKeepingTimes(path, saved);
            } else {
                // Writing a sibling and renaming it over path gives path a new inode while the job
                // holds the old one.
                writeFile(path + QStringLiteral(".saving"), saved);
                ::rename(QFile::encodeName(path + QStringLiteral(".saving")).constData(),
                         QFile::encodeName(path).constData());
            }
        }
        return ::write(fd, data, size);
    });
}

// The engine's conversion, writing through `writer`, as the converter's model runs it.
class WritingConversion final : public kv::ConversionJobService {
public:
    // Builds the engine's service with the shared WebP coder, default tool services and the given
    // writer, so the result's bytes pass through writer.
    explicit WritingConversion(kv::SafeWrite writer)
        : m_service(kv::WebPCoder::shared(), kv::PngquantService(), kv::MozjpegService(), kv::VtracerService(),
                    std::move(writer)) {}
    kv::ProcessingResult convert(const QString& path, const kv::ConversionSettings& settings) const override {
        return m_service.convert(path, settings);
    }
    QString replacingOutputPath(const QString& path, const kv::ConversionSettings& settings) const override {
        return m_service.outputPath(path, settings.targetFormat, settings);
    }
    QString detectFormat(const QString& path) const override { return kv::ImageConversionService::detectFormat(path); }

private:
    kv::ImageConversionService m_service;
};

// QSignalSpy::wait runs the event loop until jobFinished arrives, or fails the test after
// patienceMs.
template <typename Model> void waitForJob(Model& model) {
    QSignalSpy finished(&model, &Model::jobFinished);
    ASSERT_TRUE(finished.wait(patienceMs)) << "the job did not finish";
}

class ChangedOriginalRowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Drains the shared job pool, then delivers queued events, so no worker still touches files
    // when the temporary directory goes away.
    void TearDown() override {
        kv::jobPool().waitForDone();
        QCoreApplication::processEvents();
    }
    // Expected failure text: the message for key, a space, then reason_changed_file_left filled
    // with the bare file name, "shot.png" for dir/shot.png.
    QString reason(const char* key, const QString& file) const {
        return kv::L(key) + QLatin1Char(' ') + kv::L("reason_changed_file_left").arg(QFileInfo(file).fileName());
    }

    QTemporaryDir dir;
    kv::MemoryPreferences preferences;
    const QByteArray saved = pngPicture(30, 20, qRgb(20, 200, 40));
};

TEST_F(ChangedOriginalRowsTest, CompressFailsTheRowAndLeavesTheSave) {
    const QString input = dir.filePath("shot.png");
    writeFile(input, pngPicture(120, 90, qRgb(200, 30, 30)));
    // pngquant, as the user saves over the file while it runs.
    FakeTools tools;
    writeFile(dir.filePath("saved.bin"), saved);
    // The fake tool first copies saved.bin to a sibling and renames it over the input. It then
    // writes a short PNG-like result to its third argument. The tool itself succeeds, so only the
    // changed input can fail the row.
    tools.install("Tools/pngquant", "cp '" + QFile::encodeName(dir.filePath("saved.bin")) + "' '"
                                        + QFile::encodeName(input) + ".new' && mv '" + QFile::encodeName(input)
                                        + ".new' '" + QFile::encodeName(input) + "'\n"
                                        + "printf '\\211PNG\\r\\n\\032\\n\\0\\0\\0\\0IEND\\256B`\\202' > \"$3\"\n");
    kv::ImageCompressViewModel model(preferences,
                                     std::make_shared<kv::ImageCompressionService>(kv::PngquantService(tools.resources())));
    model.setReplaceOriginal(true);
    model.addFiles({input});
    waitForJob(model);
    ASSERT_EQ(model.files().size(), 1);
    // The row must fail with the compress message, and the input must hold the user's save, not
    // the tool's result.
    EXPECT_EQ(model.files().at(0).status, ProcessingStatus::failed(reason("error_changed_while_compressing", input)));
    EXPECT_EQ(readFile(input), saved);
}

TEST_F(ChangedOriginalRowsTest, ConvertFailsTheRowAndLeavesTheSave) {
    const QString input = dir.filePath("shot.png");
    const QByteArray original = pngPicture(120, 90, qRgb(200, 30, 30));
    QByteArray sameSize = original;
    // Inverts the middle byte, so sameSize keeps the original's length but not its content. With
    // the inode kept and the times put back, only the content differs.
    sameSize[sameSize.size() / 2] = char(~sameSize[sameSize.size() / 2]);
    // Each pass rewrites the input and builds a fresh model whose writer saves in that pass's way.
    for (const auto& [how, saved] : {std::pair{Save::RenamedOver, saved}, {Save::RewrittenTimesPutBack, sameSize}}) {
        SCOPED_TRACE(how == Save::RenamedOver ? "renamed over" : "rewritten in place, times put back");
        writeFile(input, original);
        kv::ImageConverterViewModel model(preferences,
                                          std::make_shared<WritingConversion>(savingMeanwhile(input, saved, how)));
        model.setTargetFormat(kv::ImageFormat::WebP);
        model.setReplaceOriginal(true);
        model.addFiles({input});
        waitForJob(model);
        ASSERT_EQ(model.files().size(), 1);
        EXPECT_EQ(model.files().at(0).status, ProcessingStatus::failed(reason("error_changed_while_converting", input)));
        EXPECT_EQ(readFile(input), saved);
        // Replacing with WebP would have produced shot.webp beside the input. Its absence shows
        // the failed row left no converted file behind.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("shot.webp")));
        model.clearFiles();
    }
}

} // namespace
