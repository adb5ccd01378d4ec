// SPDX-License-Identifier: MIT
#include "platform/ChildProcess.h"
#include "platform/images/ImageSource.h"
#include "platform/images/TiffPages.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "support/ExternalTool.h"
#include "support/ImageBytes.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Two pages joined by Debian's tiffcp, the way multi-page scans arrive: as a classic TIFF, and as a BigTIFF.
TEST(TiffPages, MultiPageFilesReportEveryPage) {
    QImage page(24, 16, QImage::Format_RGB32);
    page.fill(Qt::darkGreen);
    QTemporaryDir dir;
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "BigTIFF" : "classic TIFF");
        const QByteArray both = kv::test::joinedTiff({page, page}, big);
        ASSERT_TRUE(both.startsWith("II"));
        ASSERT_EQ(qFromLittleEndian<quint16>(both.constData() + 2), big ? 43 : 42);
        EXPECT_EQ(kv::images::tiffPageCount(both), 2);
        EXPECT_EQ(kv::images::tiffPageCount(kv::test::joinedTiff({page}, big)), 1);
        // Cut before its second page's directory, the file still has two pages: its first alone is not all of it.
        const quint64 first = big ? qFromLittleEndian<quint64>(both.constData() + 8)
                                  : qFromLittleEndian<quint32>(both.constData() + 4);
        const quint64 entries = big ? qFromLittleEndian<quint64>(both.constData() + first)
                                    : qFromLittleEndian<quint16>(both.constData() + first);
        const quint64 next = big ? first + 8 + 20 * entries : first + 2 + 12 * entries;
        const quint64 second = big ? qFromLittleEndian<quint64>(both.constData() + next)
                                   : qFromLittleEndian<quint32>(both.constData() + next);
        ASSERT_GT(second, first);
        EXPECT_EQ(kv::images::tiffPageCount(both.left(qsizetype(second))), 2);
        kv::test::writeFile(dir.filePath("both.tif"), both);
        const auto source = kv::ImageSource::open(dir.filePath("both.tif"));
        ASSERT_TRUE(source);
        EXPECT_EQ(source->properties().frameCount, 2);
    }
}

// Damaged directory chains end the count instead of looping or reading past the end.
TEST(TiffPages, BrokenChainsStayBounded) {
    // Little-endian header whose first directory points at itself: one page, no endless loop.
    QByteArray selfLoop("II*\0\x08\0\0\0" "\0\0" "\x08\0\0\0", 14);
    EXPECT_EQ(kv::images::tiffPageCount(selfLoop), 1);
    // A directory claiming 65535 entries runs off the end of the file.
    QByteArray runaway("MM\0*\0\0\0\x08" "\xff\xff", 10);
    EXPECT_EQ(kv::images::tiffPageCount(runaway), 1);
    // The same for a BigTIFF (8-byte counts and offsets).
    QByteArray bigSelfLoop("II+\0\x08\0\0\0" "\x10\0\0\0\0\0\0\0", 16);
    bigSelfLoop += QByteArray(8, '\0') + QByteArray("\x10\0\0\0\0\0\0\0", 8);
    EXPECT_EQ(kv::images::tiffPageCount(bigSelfLoop), 1);
    QByteArray bigRunaway("MM\0+\0\x08\0\0" "\0\0\0\0\0\0\0\x10" "\xff\xff\xff\xff\xff\xff\xff\xff", 24);
    EXPECT_EQ(kv::images::tiffPageCount(bigRunaway), 1);
    EXPECT_EQ(kv::images::tiffPageCount(QByteArray("II*")), 1);
    EXPECT_EQ(kv::images::tiffPageCount(QByteArray("not a tiff at all")), 1);
}

} // namespace

// LZW strips hold many rows of a wide image (the coder's table restarts in every strip), and read back exactly.
TEST(TiffLzwStrips, WideImagesAreCodedInStripsOfManyRows) {
    QImage image(3000, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 3) & 255, (y * 5) & 255, ((x / 50) % 2) * 200));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.tiff");
    kv::test::writeFile(path, *kv::encodeImage(image, kv::types::tiff, kv::EncodeOptions{}));
    const kv::test::ToolRun info = kv::test::runTool("/usr/bin/tiffinfo", {path});
    ASSERT_EQ(info.exitCode, 0);
    const QRegularExpressionMatch rows =
        QRegularExpression(R"(Rows/Strip: (\d+))").match(QString::fromLatin1(info.output));
    ASSERT_TRUE(rows.hasMatch());
    EXPECT_GE(rows.captured(1).toInt(), 16);
    const std::optional<kv::ImageSource> source = kv::ImageSource::open(path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->decodeFirstImage()->convertToFormat(QImage::Format_RGB32), image);
}
