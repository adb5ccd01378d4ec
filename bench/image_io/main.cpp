// SPDX-License-Identifier: MIT
// Encodes and decodes a 12-megapixel photo-like picture in each format through ImageEncoder and ImageSource,
// printing one JSON line per format with the best time of several rounds in milliseconds per megapixel. The
// files (and photo.ppm, photo.png, photo-raw.tiff for other programs) are left in the output folder.
//
// Usage: kv_image_io_bench OUTPUT_FOLDER [ROUNDS]
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageSource.h"
#include "platform/images/ImageTypes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Smooth light, a few hard edges and fine grain: closer to a photo than a flat gradient.
QImage photo() {
    // Builds a 4032 x 3024 picture, about 12.19 megapixels. The generator's fixed seed of 12 gives
    // the same picture, and so comparable file sizes, on every run.
    QImage image(4032, 3024, QImage::Format_RGB32);
    QRandomGenerator random(12);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double u = x / 4032.0;
            const double v = y / 3024.0;
            // The grain is random.bounded(17), which is 0 to 16, minus 8, so -8 to 8, added
            // equally to all three channels.
            const int grain = int(random.bounded(17)) - 8;
            const int r = int(128 + 100 * std::sin(6 * u + 2 * v)) + grain;
            const int g = int(120 + 90 * std::cos(5 * v - 3 * u)) + grain;
            const int b = int(110 + 80 * std::sin(9 * u * v + 1)) + grain;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    // Forty translucent ellipses (alpha 180), antialiased, are drawn over the finished grain to
    // give the hard edges.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 160, 200, 180));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random.bounded(4032), random.bounded(3024)), 40 + random.bounded(300), 40 + random.bounded(200));
    }
    return image;
}

// Keeps the fastest round, so one slow round does not skew the figure. A failing round returns -1
// at once, which main then prints divided by the megapixels, about -0.08.
double bestMilliseconds(int rounds, const std::function<bool()>& work) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The name is the JSON label and the extension the file suffix. The compression is what separates
// the two tiff rows, which share one type.
struct Format {
    const char* name;
    const char* extension;
    QString type;
    kv::TiffCompression compression;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QImage picture = photo();
    // Megapixels is 4032 * 3024 / 1e6 = 12.192768. Every timing is divided by it.
    const double megapixels = picture.width() * double(picture.height()) / 1e6;
    // Reference copies are written through QImage for other programs to compare against. They are
    // not timed.
    picture.save(out.filePath(QStringLiteral("photo.ppm")));
    picture.save(out.filePath(QStringLiteral("photo.png")));
    picture.save(out.filePath(QStringLiteral("photo-raw.tiff")), "tiff"); // uncompressed

    const Format formats[] = {
        {"jpeg", "jpeg", kv::types::jpeg, kv::TiffCompression::Lzw},
        {"webp", "webp", kv::types::webp, kv::TiffCompression::Lzw},
        {"heic", "heic", kv::types::heic, kv::TiffCompression::Lzw},
        {"tiff_lzw", "tiff", kv::types::tiff, kv::TiffCompression::Lzw},
        {"tiff_jpeg", "jpeg.tiff", kv::types::tiff, kv::TiffCompression::Jpeg},
        {"png", "png", kv::types::png, kv::TiffCompression::Lzw},
        {"bmp", "bmp", kv::types::bmp, kv::TiffCompression::Lzw},
    };
    QTextStream output(stdout);
    for (const Format& format : formats) {
        kv::EncodeOptions options;
        // Heic is asked for quality 0.5; every other format gets 0.85.
        options.lossyQuality = format.type == kv::types::heic ? 0.5 : 0.85;
        options.tiffCompression = format.compression;
        // Holds the last round's encoding. It is both what the decode rounds read and what is
        // written to disk.
        QByteArray bytes;
        const double encode = bestMilliseconds(rounds, [&] {
            const auto encoded = kv::encodeImage(picture, format.type, options);
            bytes = encoded.value_or(QByteArray());
            return encoded.has_value();
        });
        // Decodes the encoded bytes. If encoding failed they are empty and this is expected to
        // fail, which gives -1.
        const double decode = bestMilliseconds(rounds, [&] {
            const auto source = kv::ImageSource::fromData(bytes);
            return source && source->decodeFirstImage().has_value();
        });
        // The suffix separates the two tiff rows, photo.tiff and photo.jpeg.tiff, so neither
        // overwrites the other.
        QFile file(out.filePath(QStringLiteral("photo.") + QLatin1String(format.extension)));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        output << QStringLiteral(R"({"format":"%1","megapixels":%2,"bytes":%3,"encode_ms_per_mp":%4,"decode_ms_per_mp":%5})")
                      .arg(QLatin1String(format.name))
                      .arg(megapixels, 0, 'f', 2)
                      .arg(bytes.size())
                      .arg(encode / megapixels, 0, 'f', 2)
                      .arg(decode / megapixels, 0, 'f', 2)
               << Qt::endl;
    }
    return 0;
}
