// SPDX-License-Identifier: MIT
// The resize screen over the real engine: a PNG added with the iOS icon preset becomes an icon set.
#include "ScreenFixtures.h"

#include "platform/ByteCountFormat.h"
#include "platform/JobPool.h"
#include "screens/frame/FileTableModel.h"
#include "screens/images/resize/ExportRoot.h"
#include "screens/images/resize/ImageResizeView.h"
#include "support/Patience.h"
#include "support/TestFiles.h"
#include "workflows/ImageResizeViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::FileItem;
using kv::ImageResizeViewModel;
using Kind = kv::ProcessingStatus::Kind;

TEST(ResizeEndToEnd, APngWithTheIosIconPresetBecomesAnIconSet) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The output folder is made before it is set on the model.
    const QString outFolder = dir.filePath(QStringLiteral("resized"));
    ASSERT_TRUE(QDir().mkpath(outFolder));
    // No resize model registered: the screen makes its own over the engine's service.
    kv::test::ScreenWorld world(nullptr);
    kv::ImageResizeView screen(world.context, &world.dialogs);
    ImageResizeViewModel& model = screen.model();
    model.setSelectedPreset(kv::ResizePreset::IosAppIcon);
    model.setOutputFolder(outFolder);

    // A real 256×256 PNG written to disk; its bytes are kept to compare after the job.
    const QString png = kv::test::writeImage(dir.filePath(QStringLiteral("logo.png")), "PNG", {256, 256});
    const QByteArray inputBytes = kv::test::readFile(png);
    // The spy is attached before chooseFiles so a quickly finished job's signal is not missed;
    // wait returns false on timeout.
    QSignalSpy finished(&model, &ImageResizeViewModel::jobFinished);
    world.dialogs.filesToChoose = {png};
    screen.chooseFiles();
    ASSERT_EQ(screen.tableModel().rowCount(), 1);
    // No polling here: the spy waits for the model's own finished signal, up to the shared
    // patience.
    ASSERT_TRUE(finished.wait(kv::test::patienceMs)) << "the engine did not finish";

    const FileItem resized = *screen.tableModel().entry(0);
    ASSERT_EQ(resized.status.kind(), Kind::Completed) << resized.status.errorMessage().toStdString();
    ASSERT_TRUE(resized.outputPath.has_value());
    // outputPath names a file inside the set; resizeExportRoot climbs from it to the .appiconset
    // folder, which must sit directly in outFolder.
    const QString set = kv::resizeExportRoot(*resized.outputPath);
    EXPECT_TRUE(set.endsWith(QLatin1String(".appiconset"))) << set.toStdString();
    EXPECT_EQ(QFileInfo(set).absolutePath(), QDir(outFolder).absolutePath());
    const QString contents = set + QStringLiteral("/Contents.json");
    ASSERT_TRUE(QFileInfo::exists(contents));
    EXPECT_TRUE(QJsonDocument::fromJson(kv::test::readFile(contents)).isObject());

    // The size cell's second line is what the job wrote.
    ASSERT_GT(resized.outputSize.value_or(0), 0);
    // The detail cell must match formatByteCount of the entry's outputSize, which the job filled
    // in.
    EXPECT_EQ(screen.tableModel().index(0, 1).data(kv::FileTableModel::DetailRole).toString(),
              kv::formatByteCount(*resized.outputSize));
    EXPECT_EQ(kv::test::readFile(png), inputBytes) << "the input is untouched";
    // Waits for the pool before dir goes out of scope, so no job is left writing into the removed
    // folder.
    kv::jobPool().waitForDone();
}
