// SPDX-License-Identifier: MIT
// The compress screen over the real engine: files go in through the screen and come out compressed.
#include "ScreenFixtures.h"

#include "engine/compression/ImageCompressionService.h"
#include "platform/JobPool.h"
#include "platform/Resources.h"
#include "platform/images/ImageSource.h"
#include "screens/images/compress/ImageCompressView.h"
#include "screens/frame/FileTableModel.h"
#include "screens/frame/RowActionButtons.h"
#include "support/Patience.h"
#include "workflows/ImageCompressViewModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using kv::FileItem;
using kv::ImageCompressViewModel;
using Kind = kv::ProcessingStatus::Kind;

namespace {

// A picture with shapes and soft edges: something both compressors have work to do on.
QImage picture() {
    // The image is 320 by 240: twelve antialiased circles of radius 30 without outlines on a pale
    // background. Their hues step by 30 degrees, their x moves by 25 pixels and their y cycles
    // through four rows 50 pixels apart; for example, i = 5 gives a centre at (145, 90).
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor(235, 240, 245));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor::fromHsv(i * 30, 160, 220));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(20 + i * 25, 40 + (i % 4) * 50), 30, 30);
    }
    return image;
}

} // namespace

TEST(CompressEndToEnd, AddedImagesAreCompressedAndTheirRowsShowTheSaving) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outFolder = dir.filePath(QStringLiteral("compressed"));
    // The compression service runs over pngquant, found in the build folder's Resources directory.
    auto service = std::make_shared<kv::ImageCompressionService>(
        kv::PngquantService(kv::Resources({QStringLiteral(KV_BUILD_DIR "/Resources")})));
    // The output folder exists before the view model is pointed at it.
    ASSERT_TRUE(QDir().mkpath(outFolder));
    kv::test::ScreenWorld world(service);
    world.models.model<ImageCompressViewModel>()->setOutputFolder(outFolder);
    kv::ImageCompressView screen(world.context, &world.dialogs);
    // With Fatal reporting, the tester checks every change the table model signals for the rest of
    // the test and stops the test at the first broken rule.
    QAbstractItemModelTester tester(&screen.tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    const QString png = dir.filePath(QStringLiteral("shapes.png"));
    const QString jpeg = dir.filePath(QStringLiteral("shapes.jpg"));
    ASSERT_TRUE(picture().save(png, "PNG"));
    // The JPEG is saved at quality 100; later the test expects each output to be smaller than its
    // input.
    ASSERT_TRUE(picture().save(jpeg, "JPEG", 100));
    ImageCompressViewModel& model = screen.model();
    // The spy exists before any file is chosen, so no finish signal can be missed.
    QSignalSpy finished(&model, &ImageCompressViewModel::jobFinished);
    // The test world's dialogs hand these two paths to chooseFiles without asking anyone.
    world.dialogs.filesToChoose = {png, jpeg};
    screen.chooseFiles();
    ASSERT_EQ(screen.tableModel().rowCount(), 2);
    // Each round waits for at most one more finished job; a wait that times out fails the test.
    while (finished.size() < 2)
        ASSERT_TRUE(finished.wait(kv::test::patienceMs)) << "the engine did not finish";

    for (int row = 0; row < 2; ++row) {
        const FileItem& item = *screen.tableModel().entry(row);
        ASSERT_EQ(item.status.kind(), Kind::Completed) << item.name.toStdString() << ": "
                                                        << item.status.errorMessage().toStdString();
        ASSERT_TRUE(item.outputPath.has_value());
        // The output goes into the chosen folder under the input's own file name.
        EXPECT_EQ(QFileInfo(*item.outputPath).absolutePath(), QDir(outFolder).absolutePath());
        EXPECT_EQ(QFileInfo(*item.outputPath).fileName(), item.name);
        // value_or(-1) turns a missing output size into a failed comparison instead of an
        // exception.
        EXPECT_EQ(QFileInfo(*item.outputPath).size(), item.outputSize.value_or(-1));
        // A real, decodable image of the same size, smaller than its input.
        const auto source = kv::ImageSource::open(*item.outputPath);
        ASSERT_TRUE(source.has_value());
        const auto decoded = source->decodeFirstImage();
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->size(), QSize(320, 240));
        EXPECT_LT(*item.outputSize, item.size) << item.name.toStdString();

        // Column 1's DetailRole holds the savings text, which must match savingsText for the same
        // two sizes and start with '-' because the output shrank.
        const QString savings = screen.tableModel().index(row, 1).data(kv::FileTableModel::DetailRole).toString();
        EXPECT_EQ(savings, ImageCompressViewModel::savingsText(item.size, *item.outputSize));
        EXPECT_TRUE(savings.startsWith(QLatin1Char('-'))) << savings.toStdString();
        // A completed row's action widget is a RowActionButtons whose preview button is enabled.
        auto* actions = qobject_cast<kv::RowActionButtons*>(screen.table()->actionsView(row));
        ASSERT_NE(actions, nullptr);
        EXPECT_TRUE(actions->button(QStringLiteral("previewButton"))->isEnabled());
    }
    // The inputs are untouched.
    EXPECT_TRUE(QFileInfo::exists(png));
    EXPECT_TRUE(QFileInfo::exists(jpeg));
    // The test waits for every queued job before the temporary folder goes away at the end of the
    // scope.
    kv::jobPool().waitForDone();
}
