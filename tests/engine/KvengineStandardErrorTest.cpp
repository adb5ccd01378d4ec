// SPDX-License-Identifier: MIT
// What the engine bench command writes on its standard error is its own: the libraries it reads pictures with
// write nothing there (libtiff under Qt's TIFF reader, Qt's buffers), whatever the file turns out to be.
#include "platform/ChildProcess.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QByteArray encoded(const QString& type) {
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(10 * x, 15 * y, 120));
    return encodeImage(image, type, EncodeOptions{}).value_or(QByteArray());
}

TEST(KvengineStandardError, NoLibraryWritesOnItWhateverTheFileIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray png = encoded(types::png);
    const QByteArray jpeg = encoded(types::jpeg);
    const QByteArray tiff = encoded(types::tiff);
    ASSERT_FALSE(png.isEmpty() || jpeg.isEmpty() || tiff.isEmpty());
    // A TIFF header whose first directory lies far past the end of the file.
    const QByteArray damagedTiff = QByteArray("II*\0", 4) + QByteArray("\xF0\xFF\xFF\x0F", 4) + QByteArray(40, '\0');
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"photo.jpg", jpeg},        {"photo-named.tif", jpeg}, {"picture.png", png},
        {"picture-named.tif", png}, {"notes.txt", "not a picture\n"}, {"notes.tif", "not a picture\n"},
        {"scan.tif", tiff},         {"damaged.tif", damagedTiff},
    };
    QStringList inputs;
    for (const auto& file : files) {
        inputs << dir.filePath(QString::fromLatin1(file.name));
        test::writeFile(inputs.last(), file.bytes);
    }
    const QStringList runs[] = {
        {"compress"},
        {"convert", "--to", "JPEG"},
        {"convert", "--to", "PNG"},
    };
    for (const QStringList& run : runs) {
        SCOPED_TRACE(run.join(' ').toStdString());
        ChildProcess::Options options;
        options.wallClockLimit = std::chrono::minutes(2); // only a hang reaches it
        options.extraEnvironment.insert("XDG_DATA_HOME", dir.filePath("data"));
        const ChildProcess::Result result = ChildProcess::run(
            KV_BUILD_DIR "/bench/kvengine", run + inputs + QStringList{"--out", dir.filePath("out-" + run.join('-'))},
            options);
        ASSERT_EQ(result.outcome, ChildProcess::Outcome::Exited);
        // Every file ran: some were written, the rest failed in their own line.
        EXPECT_EQ(result.standardOutput.count('\n'), inputs.size()) << result.standardOutput.toStdString();
        EXPECT_TRUE(result.standardOutput.contains("\"ok\":true"));
        EXPECT_TRUE(result.standardOutput.contains("\"ok\":false"));
        EXPECT_EQ(result.standardError.toStdString(), "");
    }
}

} // namespace
