// SPDX-License-Identifier: MIT
#include "platform/ChildProcess.h"
#include "platform/images/ImageSource.h"
#include "platform/images/TiffPages.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "support/ExternalTool.h"
#include "support/HandMadeTiff.h"
#include "support/ImageBytes.h"
#include "support/RareImages.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/mman.h>
#include <unistd.h>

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

namespace {

using kv::images::TiffFirstDirectory;

QImage filled(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// What the first directory says of itself, as libtiff writes each layout: a camera's or a scanner's preview first,
// a picture first with a reduced copy after it, a single picture.
TEST(TiffFirstDirectory, TellsAPreviewInFrontOfThePictureFromThePicture) {
    const QImage preview = filled(16, 12);
    const QImage photo = filled(64, 48);
    using kv::test::SubIfdTiff;
    struct Case {
        const char *layout;
        QByteArray bytes;
        quint64 width;
        bool cameraRaw, reduced, largerSub;
    };
    const Case cases[] = {
        {"DNG", kv::test::subIfdTiffOf(SubIfdTiff{preview, photo, true, /*dng=*/true}), 16, true, true, true},
        {"preview first", kv::test::subIfdTiffOf(SubIfdTiff{preview, photo}), 16, false, true, true},
        {"preview first, BigTIFF", kv::test::subIfdTiffOf(SubIfdTiff{preview, photo, true, false, /*big=*/true}), 16,
         false, true, true},
        {"picture first, reduced copy after", kv::test::subIfdTiffOf(SubIfdTiff{photo, preview, /*firstReduced=*/false}),
         64, false, false, false},
        {"one picture", kv::test::rgbTiffOf(photo, 1, false), 64, false, false, false},
        {"one picture, BigTIFF", kv::test::rgbTiffOf(photo, 1, true), 64, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        ASSERT_FALSE(c.bytes.isEmpty());
        const std::optional<TiffFirstDirectory> first = kv::images::tiffFirstDirectory(c.bytes);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->width, c.width);
        EXPECT_EQ(first->height, c.width * 3 / 4);
        EXPECT_EQ(first->cameraRaw, c.cameraRaw);
        EXPECT_EQ(first->reducedResolution, c.reduced);
        EXPECT_EQ(first->largerSubImage, c.largerSub);
        EXPECT_EQ(first->isThePicture(), !c.cameraRaw && !c.reduced && !c.largerSub);
        // Only the chain of pages counts: a SubIFD is no page of its own.
        EXPECT_EQ(kv::images::tiffPageCount(c.bytes), 1);
    }
    EXPECT_FALSE(kv::images::tiffFirstDirectory("not a tiff at all"));
    EXPECT_FALSE(kv::images::tiffFirstDirectory(QByteArray("II*\0\x08\0\0\0", 8))); // cut before its directory
}

// Layouts libtiff does not write: the older SubfileType tag, a full-resolution first directory whose SubIFD is
// larger all the same, and a SubIFD list that lies past the end of the file.
TEST(TiffFirstDirectory, ReadsTheSignsWhateverWroteThem) {
    const auto firstOf = [](quint16 tag, quint16 type, quint32 count, quint32 value, quint32 subWidth) {
        kv::test::HandMadeTiff tiff;
        constexpr quint32 sub = 8 + 2 + 4 * 12 + 4;
        tiff.number(4, 2);
        tiff.entry(256, 3, 1, 16);
        tiff.entry(257, 3, 1, 12);
        tiff.entry(tag, type, count, value);
        tiff.entry(330, 4, 1, sub);
        tiff.number(0, 4);
        tiff.number(1, 2); // the SubIFD: its width alone
        tiff.entry(256, 4, 1, subWidth);
        tiff.number(0, 4);
        return kv::images::tiffFirstDirectory(tiff.bytes());
    };
    EXPECT_TRUE(firstOf(255, 3, 1, 2, 8)->reducedResolution); // SubfileType: a reduced-resolution image
    EXPECT_FALSE(firstOf(255, 3, 1, 1, 8)->reducedResolution); // SubfileType: a full-resolution one
    EXPECT_TRUE(firstOf(254, 3, 1, 1, 8)->reducedResolution);  // NewSubfileType as a SHORT
    EXPECT_FALSE(firstOf(254, 4, 1, 2, 8)->reducedResolution); // one page of several, at full resolution
    EXPECT_TRUE(firstOf(254, 4, 1, 0, 4000)->largerSubImage);
    EXPECT_FALSE(firstOf(254, 4, 1, 0, 16)->largerSubImage);
    EXPECT_TRUE(firstOf(50706, 1, 4, 0x00000401, 8)->cameraRaw); // DNGVersion 1.4.0.0, kept in its field
    EXPECT_TRUE(firstOf(254, 4, 1, 0, 8)->isThePicture());
}

// Bytes at the very start of a page whose page before can be neither read nor written: a read before the first
// byte stops the test with a fault instead of reading whatever lies there unseen.
class AfterAGuardPage {
public:
    explicit AfterAGuardPage(const QByteArray &bytes) {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        m_length = page + (std::size_t(bytes.size()) / page + 1) * page;
        m_map = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_map == MAP_FAILED || mprotect(m_map, page, PROT_NONE) != 0)
            return;
        char *start = static_cast<char *>(m_map) + page;
        std::memcpy(start, bytes.constData(), std::size_t(bytes.size()));
        m_bytes = QByteArray::fromRawData(start, bytes.size());
    }
    ~AfterAGuardPage() {
        if (m_map != MAP_FAILED)
            munmap(m_map, m_length);
    }
    AfterAGuardPage(const AfterAGuardPage &) = delete;
    AfterAGuardPage &operator=(const AfterAGuardPage &) = delete;
    const QByteArray &bytes() const { return m_bytes; }

private:
    void *m_map = MAP_FAILED;
    std::size_t m_length = 0;
    QByteArray m_bytes;
};

// BigTIFF offsets and counts are 64 bits: one near 2^64 must be found past the end of the file, not wrapped round
// to a place just before its start (or just after it).
TEST(TiffPages, OffsetsNearTheTopOfTheRangeAreNotWrappedRound) {
    constexpr quint64 top = ~quint64(0);
    struct Case {
        const char *what;
        QByteArray bytes;
        int pages;
        bool firstDirectoryRead;
    };
    const auto bigTiff = [](quint64 entries, const std::function<void(kv::test::HandMadeTiff &)> &fill, quint64 next) {
        kv::test::HandMadeTiff tiff(/*big=*/true);
        tiff.entryCount(entries);
        fill(tiff);
        tiff.offset(next);
        return tiff.bytes();
    };
    const auto width = [](kv::test::HandMadeTiff &tiff) { tiff.entry(256, 16, 1, 16); };
    QByteArray firstNearTheTop = bigTiff(1, width, 0);
    qToLittleEndian<quint64>(top - 3, firstNearTheTop.data() + 8);
    const Case cases[] = {
        {"next directory at 2^64 - 8", bigTiff(1, width, top - 7), 2, true},
        {"next directory at 2^64 - 1", bigTiff(1, width, top), 2, true},
        {"first directory at 2^64 - 4", firstNearTheTop, 1, false},
        {"SubIFD at 2^64 - 8",
         bigTiff(2, [&](kv::test::HandMadeTiff &tiff) {
             width(tiff);
             tiff.entry(330, 18, 1, top - 7);
         }, 0), 1, true},
        {"SubIFD list at 2^64 - 8",
         bigTiff(2, [&](kv::test::HandMadeTiff &tiff) {
             width(tiff);
             tiff.entry(330, 18, 2, top - 7);
         }, 0), 1, true},
        {"width values at 2^64 - 16", bigTiff(1, [](kv::test::HandMadeTiff &tiff) { tiff.entry(256, 16, 3, top - 15); }, 0),
         1, true},
        {"2^64 - 1 entries", bigTiff(top, width, 0), 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AfterAGuardPage guarded(c.bytes);
        ASSERT_EQ(guarded.bytes().size(), c.bytes.size());
        EXPECT_EQ(kv::images::tiffPageCount(guarded.bytes()), c.pages);
        EXPECT_FALSE(kv::images::tiffFirstPageEndsEarly(guarded.bytes())); // a BigTIFF: not judged
        const std::optional<TiffFirstDirectory> first = kv::images::tiffFirstDirectory(guarded.bytes());
        EXPECT_EQ(first.has_value(), c.firstDirectoryRead);
        if (first) {
            EXPECT_TRUE(first->isThePicture());
        }
    }
}

} // namespace
