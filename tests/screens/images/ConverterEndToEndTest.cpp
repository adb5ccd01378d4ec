// SPDX-License-Identifier: MIT
// The converter screen over the real engine: a PNG goes in through the screen and comes out as WebP.
#include "ScreenFixtures.h"

#include "platform/JobPool.h"
#include "platform/images/ImageSource.h"
#include "screens/images/converter/ImageConverterView.h"
#include "screens/frame/FileTableModel.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/ImageConverterViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::FileItem;
using kv::ImageConverterViewModel;
using Kind = kv::ProcessingStatus::Kind;

// The test runs a real conversion through the screen. A file is added with the stubbed file dialog
// and converted to WebP. Then the target is switched to JPEG and Convert All is run on the same
// entry.
TEST(ConverterEndToEnd, AnAddedPngIsConvertedToWebPAndConvertAllRedoesItAsJpeg) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outFolder = dir.filePath(QStringLiteral("converted"));
    ASSERT_TRUE(QDir().mkpath(outFolder));
    // No converter model registered: the screen makes its own over the engine's service.
    kv::test::ScreenWorld world(nullptr);
    kv::ImageConverterView screen(world.context, &world.dialogs);
    ImageConverterViewModel& model = screen.model();
    model.setOutputFolder(outFolder);
    model.setTargetFormat(kv::ImageFormat::WebP);

    // The 64 by 40 PNG is written to disk, and its bytes are kept so the test can show at the end
    // that the input was not modified.
    const QString png = kv::test::writeImage(dir.filePath(QStringLiteral("picture.png")), "PNG", {64, 40});
    const QByteArray inputBytes = kv::test::readFile(png);
    // The spy is made before chooseFiles, because adding the file starts the job, and a finish
    // that arrived before the spy existed would be missed.
    QSignalSpy finished(&model, &ImageConverterViewModel::jobFinished);
    // The test dialogs hand back this list when the screen asks for files, so chooseFiles adds the
    // PNG without any real dialog.
    world.dialogs.filesToChoose = {png};
    screen.chooseFiles();
    ASSERT_EQ(screen.tableModel().rowCount(), 1);
    // Column 1 names the conversion as source format, arrow, target format.
    EXPECT_EQ(screen.tableModel().index(0, 1).data().toString(), QStringLiteral("PNG → WEBP"));
    ASSERT_TRUE(finished.wait(kv::test::patienceMs)) << "the engine did not finish";

    const FileItem converted = *screen.tableModel().entry(0);
    ASSERT_EQ(converted.status.kind(), Kind::Completed) << converted.status.errorMessage().toStdString();
    ASSERT_TRUE(converted.outputPath.has_value());
    EXPECT_EQ(QFileInfo(*converted.outputPath).absolutePath(), QDir(outFolder).absolutePath());
    EXPECT_EQ(QFileInfo(*converted.outputPath).suffix(), QStringLiteral("webp"));
    EXPECT_EQ(QFileInfo(*converted.outputPath).size(), converted.outputSize.value_or(-1));
    // A WebP file is a RIFF container with "WEBP" at bytes 8 to 11. That confirms the format from
    // the file's contents, not from its suffix.
    EXPECT_EQ(kv::test::readFile(*converted.outputPath).mid(8, 4), QByteArray("WEBP"));
    // Decoding the output back proves that it holds a readable image of the original 64 by 40
    // size.
    auto source = kv::ImageSource::open(*converted.outputPath);
    ASSERT_TRUE(source.has_value());
    auto decoded = source->decodeFirstImage();
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->size(), QSize(64, 40));
    EXPECT_EQ(kv::test::readFile(png), inputBytes) << "the input is untouched";

    // Convert All again with a new target: the same entry now gets a JPEG.
    model.setTargetFormat(kv::ImageFormat::Jpeg);
    // As with the first spy, this one is made before the pass starts so that the pass's end is
    // caught.
    QSignalSpy passEnded(&model, &ImageConverterViewModel::convertAllFinished);
    screen.convertAllAction();
    ASSERT_TRUE(passEnded.wait(kv::test::patienceMs)) << "the pass did not end";
    const FileItem again = *screen.tableModel().entry(0);
    ASSERT_EQ(again.status.kind(), Kind::Completed) << again.status.errorMessage().toStdString();
    EXPECT_EQ(QFileInfo(*again.outputPath).suffix(), QStringLiteral("jpeg"));
    // JPEG files begin with the FF D8 start-of-image marker.
    EXPECT_TRUE(kv::test::readFile(*again.outputPath).startsWith("\xFF\xD8"));
    EXPECT_TRUE(QFileInfo::exists(*converted.outputPath)) << "the earlier output is not deleted";
    // The jobs run on the shared pool. Waiting for it keeps any job from running on after the
    // screen and the temporary directory go at the end of this scope.
    kv::jobPool().waitForDone();
}
