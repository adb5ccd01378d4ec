// SPDX-License-Identifier: MIT
#include "ImageFixtures.h"

#include "platform/images/WebPCoder.h"
#include "support/ImageBytes.h"

#include <QColorSpace>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>

namespace kv {
namespace {

using test::Fill;

TEST(WebPCoder, RoundTripKeepsPixelsAndAlphaAtHighQuality) {
    // For Opaque the decoded image must report no alpha channel and for Alpha it must report one;
    // the lossy round trip at 0.95 may differ by under 3.0 on average per channel.
    for (const Fill fill : {Fill::Opaque, Fill::Alpha}) {
        const QImage original = test::makePicture(64, 48, fill);
        const auto bytes = WebPCoder::shared().encode(original, 0.95);
        ASSERT_TRUE(bytes);
        const auto decoded = WebPCoder::shared().decode(*bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), original.size());
        EXPECT_EQ(decoded->hasAlphaChannel(), fill == Fill::Alpha);
        EXPECT_LT(test::meanChannelDifference(*decoded, original), 3.0);
    }
}

// The same 200 x 200 picture is encoded at 0.05 and at 1.0, and the 0.05 file must be strictly
// smaller.
TEST(WebPCoder, LowerQualityMakesSmallerFiles) {
    const QImage original = test::makePicture(200, 200);
    const auto low = WebPCoder::shared().encode(original, 0.05);
    const auto high = WebPCoder::shared().encode(original, 1.0);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
}

// encode signals refusal with an empty result: a null QImage, a NaN quality and a width of 16384
// must each give nothing.
TEST(WebPCoder, RefusesWhatItCannotEncode) {
    EXPECT_FALSE(WebPCoder::shared().encode(QImage(), 0.5));
    EXPECT_FALSE(WebPCoder::shared().encode(test::makePicture(4, 4), std::nan("")));
    // libwebp's format stops at 16383 pixels on a side.
    EXPECT_FALSE(WebPCoder::shared().encode(QImage(16384, 1, QImage::Format_RGB32), 0.5));
}

// The profile and Exif bytes must appear as chunks named ICCP and EXIF, iccProfileOf must return
// the profile byte for byte, and decode must attach the matching colour space.
TEST(WebPCoder, IccProfileAndExifTravelInTheirChunks) {
    const QByteArray icc = test::testIccProfile();
    const QByteArray exif("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    const auto bytes = WebPCoder::shared().encode(test::makePicture(16, 16), 0.8, icc, exif);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->contains("ICCP"));
    EXPECT_TRUE(bytes->contains("EXIF"));
    EXPECT_EQ(WebPCoder::iccProfileOf(*bytes), icc);
    const auto decoded = WebPCoder::shared().decode(*bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->colorSpace(), QColorSpace::fromIccProfile(icc));

    // Without a profile argument, iccProfileOf yields an empty array rather than failing.
    const auto plain = WebPCoder::shared().encode(test::makePicture(16, 16), 0.8);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(WebPCoder::iccProfileOf(*plain).isEmpty());
}

// decode keeps only the first frame, so the 20 x 10 size and the red pixel at (5, 5) must come
// from that frame.
TEST(WebPCoder, AnimationDecodesToItsFirstFrame) {
    const QByteArray animation = test::animatedWebP({20, 10});
    ASSERT_FALSE(animation.isEmpty());
    const auto decoded = WebPCoder::shared().decode(animation);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(20, 10));
    EXPECT_EQ(decoded->pixelColor(5, 5), QColor(Qt::red));
}

TEST(WebPCoder, BadBytesDecodeToNothing) {
    // Dereferenced unchecked: a successful encode is assumed, and several cases below are cut or
    // altered from it.
    const QByteArray good = *WebPCoder::shared().encode(test::makePicture(32, 32), 0.8);
    QByteArray corrupt = good;
    // The first 40 bytes still match the good file; each byte after them is replaced by 0x5A XOR
    // its index.
    for (qsizetype i = 40; i < corrupt.size(); ++i)
        corrupt[i] = char(0x5A ^ i);
    // An animation header whose canvas claims 100000 x 100000 pixels.
    QByteArray hugeClaim("RIFF\x16\0\0\0WEBPVP8X\x0A\0\0\0\x02\0\0\0\x9F\x86\x01\x9F\x86\x01", 30);
    // Each case carries a name so a failing expectation reports which input decode accepted.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"text", "RIFF this is not a picture at all"},
        {"truncated", good.left(good.size() / 2)},
        {"header only", good.left(20)},
        {"corrupt", corrupt},
        {"png", QByteArray("\x89PNG\r\n\x1A\n", 8)},
        {"huge claim", hugeClaim},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(WebPCoder::shared().decode(c.bytes)) << c.name;
}

// Eight pool threads each run 25 rounds on the shared coder, comparing against references made
// once on the main thread; the failure counter is atomic because all workers increment it.
TEST(WebPCoder, ManyThreadsDecodeAndEncodeAtOnce) {
    const QImage picture = test::makePicture(96, 64, Fill::Alpha);
    const QByteArray reference = *WebPCoder::shared().encode(picture, 0.7);
    const QImage referenceDecoded = *WebPCoder::shared().decode(reference);
    std::atomic<int> failures = 0;
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    QList<QFuture<void>> futures;
    for (int worker = 0; worker < 8; ++worker) {
        // Capturing by reference holds because every future is waited on below, before picture,
        // reference and failures leave scope.
        futures.append(QtConcurrent::run(&pool, [&] {
            for (int round = 0; round < 25; ++round) {
                const auto bytes = WebPCoder::shared().encode(picture, 0.7);
                // The coder is deterministic: every thread gets the very same file and pixels.
                if (!bytes || *bytes != reference)
                    ++failures;
                const auto decoded = WebPCoder::shared().decode(reference);
                if (!decoded || *decoded != referenceDecoded)
                    ++failures;
            }
        }));
    }
    for (QFuture<void>& future : futures)
        future.waitForFinished();
    // A failed call or mismatch in any round of any worker makes this count nonzero.
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace kv
