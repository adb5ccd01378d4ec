// SPDX-License-Identifier: MIT
// A job that replaces its original hashes the original's bytes when it begins and again just before its result
// takes the original's place (userfiles::fingerprint, unchangedSince). Each hash is one streamed read of the
// file, from the page cache as a rule. Timed here beside the compress job of the same file: a 24 MP JPEG, and an
// uncompressed 1 GiB TIFF (16384 x 16384 RGBA, the largest picture the decoding limits admit). The files are
// made once, in the folder named by KV_BENCH_DIR (default: the system's temporary folder).
#include "engine/compression/ImageCompressionService.h"
#include "platform/UserFiles.h"
#include "platform/images/ImageEncoder.h"
#include "platform/images/ImageTypes.h"
#include "support/HandMadeTiff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;

QString benchFolder() {
    if (!folder) {
        const QByteArray chosen = qgetenv("KV_BENCH_DIR");
        folder = std::make_unique<QTemporaryDir>(
            (chosen.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(chosen)) + "/original-hash-XXXXXX");
    }
    return folder->path();
}

// A photo-like 6000 x 4000 JPEG: gradients under a camera's grain, at quality 90, some 10 MB as a camera's are.
QString jpeg24mp() {
    const QString path = benchFolder() + "/photo.jpg";
    if (QFile::exists(path))
        return path;
    QImage image(6000, 4000, QImage::Format_RGB32);
    quint32 grain = 1;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int g = int(grain >> 27);
            row[x] = qRgb((x / 24 + g) % 256, (y / 16 + g) % 256, ((x + y) / 40 + g) % 256);
        }
    }
    kv::EncodeOptions options;
    options.lossyQuality = 0.9;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(kv::encodeImage(image, kv::types::jpeg, options).value_or(QByteArray()));
    return path;
}

// A 16384 x 16384 RGBA TIFF, uncompressed, 64 rows a strip: 1 GiB of pixels, written a strip at a time.
QString tiff1gib() {
    const QString path = benchFolder() + "/scan.tiff";
    if (QFile::exists(path))
        return path;
    constexpr quint32 side = 16384, rowsPerStrip = 64, strips = side / rowsPerStrip;
    constexpr quint32 stripBytes = side * rowsPerStrip * 4, entries = 11;
    constexpr quint32 bits = 8 + 2 + entries * 12 + 4, offsets = bits + 8, counts = offsets + 4 * strips;
    constexpr quint32 pixels = counts + 4 * strips;
    kv::test::HandMadeTiff tiff;
    tiff.number(entries, 2);
    tiff.entry(256, 4, 1, side);
    tiff.entry(257, 4, 1, side);
    tiff.entry(258, 3, 4, bits);
    tiff.entry(259, 3, 1, 1);
    tiff.entry(262, 3, 1, 2);
    tiff.entry(273, 4, strips, offsets);
    tiff.entry(277, 3, 1, 4);
    tiff.entry(278, 4, 1, rowsPerStrip);
    tiff.entry(279, 4, strips, counts);
    tiff.entry(284, 3, 1, 1);
    tiff.entry(338, 3, 1, 2);
    tiff.number(0, 4);
    for (int i = 0; i < 4; ++i)
        tiff.number(8, 2);
    for (quint32 i = 0; i < strips; ++i)
        tiff.number(pixels + i * stripBytes, 4);
    for (quint32 i = 0; i < strips; ++i)
        tiff.number(stripBytes, 4);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(tiff.bytes());
    QByteArray strip(stripBytes, Qt::Uninitialized);
    for (quint32 s = 0; s < strips; ++s) {
        for (quint32 y = 0; y < rowsPerStrip; ++y) {
            const quint32 row = s * rowsPerStrip + y;
            uchar* at = reinterpret_cast<uchar*>(strip.data()) + qsizetype(y) * side * 4;
            for (quint32 x = 0; x < side; ++x, at += 4) {
                at[0] = uchar(x / 64 + (x * row) % 7);
                at[1] = uchar(row / 64 + (x ^ row) % 5);
                at[2] = uchar((x + row) / 128);
                at[3] = 255;
            }
        }
        file.write(strip);
    }
    return path;
}

void hashOf(benchmark::State& state, const QString& path) {
    kv::userfiles::fingerprint(path); // in the page cache, as after the job's own reading
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::userfiles::fingerprint(path));
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

// The job as the window runs it, into a folder of its own: no note, no hash.
void compressJob(benchmark::State& state, const QString& path) {
    kv::CompressionSettings settings;
    settings.outputFolder = benchFolder() + "/out";
    const kv::ImageCompressionService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.compress(path, settings));
}

void fingerprintJpeg24mp(benchmark::State& state) { hashOf(state, jpeg24mp()); }
void compressJpeg24mp(benchmark::State& state) { compressJob(state, jpeg24mp()); }
void fingerprintTiff1gib(benchmark::State& state) { hashOf(state, tiff1gib()); }
void compressTiff1gib(benchmark::State& state) { compressJob(state, tiff1gib()); }

} // namespace

BENCHMARK(fingerprintJpeg24mp)->Unit(benchmark::kMillisecond);
BENCHMARK(compressJpeg24mp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(fingerprintTiff1gib)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(compressTiff1gib)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv); // the pngquant runner looks for its program beside the executable
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    folder.reset();
    return 0;
}
