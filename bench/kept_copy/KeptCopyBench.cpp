// SPDX-License-Identifier: MIT
// Plans the copy of a TIFF of many one-byte strips kept without its metadata, the strips listed forwards or
// backwards, and lying a byte apart in an XMP value that goes: each strip is cut out of what goes, leaving a byte
// on either side. Both orders should cost about the same, and twice the strips about twice the time.
#include "engine/Errors.h"
#include "engine/compression/StrippedOriginal.h"
#include "platform/UserFiles.h"
#include "support/HandMadeTiff.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A 1 x `strips` 8-bit gray TIFF, one row a strip of one byte, its strips lying every other byte of the value of
// its XMP tag.
QByteArray tiffOfStripsInXmp(quint32 strips, bool backwards) {
    kv::test::HandMadeTiff tiff;
    constexpr quint32 entries = 8;
    const quint32 offsets = 8 + 2 + entries * 12 + 4;
    const quint32 lengths = offsets + 4 * strips;
    const quint32 xmp = lengths + 4 * strips;
    tiff.number(entries, 2);
    tiff.entry(256, 3, 1, 1);
    tiff.entry(257, 4, 1, strips);
    tiff.entry(258, 3, 1, 8);
    tiff.entry(262, 3, 1, 1);
    tiff.entry(273, 4, strips, offsets);
    tiff.entry(278, 3, 1, 1);
    tiff.entry(279, 4, strips, lengths);
    tiff.entry(700, 1, 2 * strips, xmp);
    tiff.number(0, 4);
    for (quint32 i = 0; i < strips; ++i)
        tiff.number(xmp + 2 * (backwards ? strips - 1 - i : i) + 1, 4);
    for (quint32 i = 0; i < strips; ++i)
        tiff.number(1, 4);
    tiff.append(QByteArray(2 * qsizetype(strips), '\x7F'));
    return tiff.bytes();
}

void plan(benchmark::State& state, bool backwards) {
    QTemporaryDir dir;
    const QString path = dir.filePath("strips.tiff");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(tiffOfStripsInXmp(quint32(state.range(0)), backwards));
    file.close();
    for (auto _ : state) {
        kv::userfiles::OpenFile opened(path);
        try {
            benchmark::DoNotOptimize(kv::strippedOriginal(opened, QStringLiteral("public.tiff"), 1));
        } catch (const kv::Error&) {
            // Too scattered to copy: what is timed is the planning up to there.
        }
    }
}

void stripsForwards(benchmark::State& state) { plan(state, false); }
void stripsBackwards(benchmark::State& state) { plan(state, true); }

BENCHMARK(stripsForwards)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(stripsBackwards)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
