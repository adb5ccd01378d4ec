// SPDX-License-Identifier: MIT
// What the name cells cost for lists of a thousand to a hundred thousand camera names: working out what tells each
// name apart for the whole list (as when it is read anew), for a row that comes and goes (as a batch adds files),
// and shortening the names a screenful of rows shows (every paint).
#include "screens/frame/NameShortening.h"
#include "widgets/Appearance.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QStringList cameraNames(int count) {
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("IMG_20240517_%1.jpg").arg(143200 + i, 6, 10, QLatin1Char('0')));
    return names;
}

// The whole list, as after files were added or removed.
void distinctionsOfTheList(benchmark::State& state) {
    const QStringList names = cameraNames(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::nameDistinctions(names));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(distinctionsOfTheList)->Arg(1000)->Arg(10000)->Arg(100000);

// A name that arrives at the end of the list, is told apart and leaves: the same whatever the list's length but
// for a logarithm.
void rowComingAndGoing(benchmark::State& state) {
    const QStringList names = cameraNames(int(state.range(0)) + 1);
    kv::ListedNames listed(names.first(names.size() - 1));
    for (auto _ : state) {
        listed.insert(listed.size(), names.last());
        benchmark::DoNotOptimize(listed.distinction(listed.size() - 1));
        listed.remove(listed.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(rowComingAndGoing)->Arg(1000)->Arg(10000)->Arg(100000);

// Thirty rows in sight, in a cell that shortens every name: the same whatever the list's length.
void screenfulShortened(benchmark::State& state) {
    const QStringList names = cameraNames(int(state.range(0)));
    const kv::ListedNames listed(names);
    const QFontMetrics metrics(kv::textStyles::body());
    const int width = metrics.horizontalAdvance(QStringLiteral("IMG_2024…"));
    qsizetype first = 0;
    for (auto _ : state) {
        for (qsizetype row = first; row < first + 30; ++row)
            benchmark::DoNotOptimize(kv::shortenName(names[row], metrics, width, listed.distinction(row)));
        first = (first + 30) % (names.size() - 30);
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(screenfulShortened)->Arg(1000)->Arg(100000);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
