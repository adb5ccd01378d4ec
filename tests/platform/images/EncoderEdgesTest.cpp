// SPDX-License-Identifier: MIT
#include "ImageFixtures.h"

#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <atomic>

namespace kv {
namespace {

// The seven types every test here expects to write; the refusal test also requires canEncode to
// accept each one, so a type added here must be writable too.
const QString encodable[] = {types::png, types::jpeg, types::heic, types::heif, types::webp, types::tiff, types::bmp};

// Each size is a single pixel or a strip one to three pixels thin, encoded at full quality and
// read back through ImageSource. The decoded size must match exactly, so any padding an encoder
// adds to fill whole blocks must not show in what is read back.
TEST(ImageEncoderEdges, TinyAndThinImagesSurviveEveryFormat) {
    for (const QSize size : {QSize(1, 1), QSize(2, 1), QSize(1, 3), QSize(17, 1), QSize(3, 33)}) {
        const QImage original = test::makePicture(size.width(), size.height());
        for (const QString& type : encodable) {
            SCOPED_TRACE(type.toStdString() + " " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
            EncodeOptions options;
            options.lossyQuality = 1.0;
            const auto bytes = encodeImage(original, type, options);
            ASSERT_TRUE(bytes);
            const auto source = ImageSource::fromData(*bytes);
            ASSERT_TRUE(source);
            const auto decoded = source->decodeFirstImage();
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->size(), size);
        }
    }
}

// Refusal comes back as an empty optional: for an empty picture, for GIF, and for "public.jpg",
// which must differ from types::jpeg because JPEG is writable. SVG and ICO are rejected by
// canEncode alone.
TEST(ImageEncoderEdges, RefusesWhatItCannotWrite) {
    EXPECT_FALSE(encodeImage(QImage(), types::png, {}));
    EXPECT_FALSE(encodeImage(test::makePicture(4, 4), types::gif, {}));
    EXPECT_FALSE(encodeImage(test::makePicture(4, 4), QStringLiteral("public.jpg"), {}));
    EXPECT_FALSE(canEncode(types::svg));
    EXPECT_FALSE(canEncode(types::ico));
    for (const QString& type : encodable)
        EXPECT_TRUE(canEncode(type)) << type.toStdString();
}

// The sides whyNotEncodable refuses are the ones the encoders refuse, and the ones it takes are written: JPEG's
// longest side, and x265's longest beside one of less than 32 pixels (with or without alpha, which libheif
// converts itself), either way round.
TEST(ImageEncoderEdges, TheSidesSaidTooLargeAreTheOnesTheEncodersRefuse) {
    // Each case runs both opaque and with alpha, and encodeImage and whyNotEncodable must agree,
    // with an empty reason meaning written. For example, HEIC at 31x4217 is refused while 32x4217
    // is written, so the long-side limit applies only when the other side is under 32.
    const struct {
        QString type;
        QSize size;
        bool written;
    } cases[] = {
        {types::jpeg, {65500, 1}, true},   {types::jpeg, {65501, 1}, false}, {types::jpeg, {1, 65501}, false},
        {types::heic, {4216, 1}, true},    {types::heic, {4217, 1}, false},  {types::heic, {31, 4217}, false},
        {types::heic, {1, 4216}, true},    {types::heic, {32, 4217}, true},  {types::heic, {4217, 32}, true},
        {types::heif, {4217, 31}, false},
    };
    for (const auto& c : cases) {
        for (const bool alpha : {false, true}) {
            SCOPED_TRACE(c.type.toStdString() + " " + std::to_string(c.size.width()) + "x"
                         + std::to_string(c.size.height()) + (alpha ? " with alpha" : ""));
            const QImage picture = test::makePicture(c.size.width(), c.size.height(),
                                                     alpha ? test::Fill::Alpha : test::Fill::Opaque);
            EXPECT_EQ(encodeImage(picture, c.type, {}).has_value(), c.written);
            EXPECT_EQ(whyNotEncodable(c.type, c.size).isEmpty(), c.written);
        }
    }
}

// Quality is clamped to 0..1, so -3 must give bytes identical to 0, and 7 bytes identical to 1.
// The size check shows the value still reaches the encoder: quality 0 must give a smaller file
// than quality 1.
TEST(ImageEncoderEdges, QualityOutsideZeroToOneIsClamped) {
    const QImage picture = test::makePicture(64, 64);
    for (const QString& type : {types::jpeg, types::webp, types::heic}) {
        EncodeOptions low;
        low.lossyQuality = -3;
        EncodeOptions zero;
        zero.lossyQuality = 0;
        EncodeOptions high;
        high.lossyQuality = 7;
        EncodeOptions one;
        one.lossyQuality = 1;
        EXPECT_EQ(encodeImage(picture, type, low), encodeImage(picture, type, zero)) << type.toStdString();
        EXPECT_EQ(encodeImage(picture, type, high), encodeImage(picture, type, one)) << type.toStdString();
        EXPECT_LT(encodeImage(picture, type, zero)->size(), encodeImage(picture, type, one)->size());
    }
}

TEST(ImageEncoderEdges, ReadersAndWritersRunOnManyThreadsAtOnce) {
    const QImage picture = test::makePicture(48, 40, test::Fill::Alpha);
    // One file per format, written once here; every thread must get the same results.
    std::vector<std::pair<QString, QByteArray>> files;
    for (const QString& type : encodable)
        files.emplace_back(type, *encodeImage(picture, type, {}));
    // Failures go into an atomic because every worker may increment it at once. The main thread
    // reads it only after all futures finish.
    std::atomic<int> failures = 0;
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    QList<QFuture<void>> futures;
    for (int worker = 0; worker < 8; ++worker) {
        futures.append(QtConcurrent::run(&pool, [&, worker] {
            for (int round = 0; round < 4; ++round) {
                // Worker w in round r takes file (w + r) mod 7; worker 6 in round 3 takes 9 mod 7
                // = 2, HEIC. Each format is therefore used by several threads at the same time.
                const auto& [type, reference] = files[size_t(worker + round) % files.size()];
                const auto bytes = encodeImage(picture, type, {});
                const auto source = bytes ? ImageSource::fromData(*bytes) : std::nullopt;
                const auto decoded = source ? source->decodeFirstImage() : std::nullopt;
                // Each round also reopens a file written once before the threads started, and its
                // detected type must be the format that wrote it.
                const auto again = ImageSource::fromData(reference);
                if (!decoded || decoded->size() != picture.size() || !again ||
                    again->typeIdentifier() != type || !again->decodeFirstImage())
                    ++failures;
            }
        }));
    }
    // Waiting here keeps picture, files and failures, all captured by reference, alive until every
    // worker is done.
    for (QFuture<void>& future : futures)
        future.waitForFinished();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace kv
