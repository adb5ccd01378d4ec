// SPDX-License-Identifier: MIT
// What the table adapter costs the main thread per finished job, per added file and per removal, for lists of
// a few hundred to many thousand entries: the whole-list comparison (refresh) against the row-level updates
// the image screens use (refreshRow for a finished job, refreshAppended for an added file).
#include "screens/frame/FileTableModel.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QList<kv::FileItem> makeList(int count) {
    QList<kv::FileItem> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(kv::FileItem::forFile(QStringLiteral("/photos/IMG_%1.jpg").arg(i), 2'000'000 + i));
    return list;
}

std::vector<kv::FileColumnTexts> columns() {
    return {{"table_column_name", 200, [](const kv::FileItem& item) { return item.name; }, {}, {}}};
}

// One entry after another turns completed, as jobs finish; `tell` is how the table hears of each one.
void jobsFinish(benchmark::State& state, void (*tell)(kv::FileTableModel& model, int row)) {
    QList<kv::FileItem> list = makeList(int(state.range(0)));
    kv::FileTableModel model([&] { return list; }, columns());
    qsizetype next = 0;
    for (auto _ : state) {
        list[next].status = kv::ProcessingStatus::completed();
        list[next].outputSize = 1000;
        tell(model, int(next));
        next = (next + 1) % list.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Told nothing: the whole list is compared.
void jobFinishes(benchmark::State& state) {
    jobsFinish(state, [](kv::FileTableModel& model, int) { model.refresh(); });
}
BENCHMARK(jobFinishes)->Arg(500)->Arg(5000)->Arg(20000);

// The same, told which row changed.
void jobFinishesOneRow(benchmark::State& state) {
    jobsFinish(state, [](kv::FileTableModel& model, int row) { model.refreshRow(row); });
}
BENCHMARK(jobFinishesOneRow)->Arg(500)->Arg(5000)->Arg(20000);

// Files arrive at the end of a list that is already long; `tell` is how the table hears of each one.
void fileArrives(benchmark::State& state, void (*tell)(kv::FileTableModel& model)) {
    QList<kv::FileItem> list = makeList(int(state.range(0)));
    kv::FileTableModel model([&] { return list; }, columns());
    for (auto _ : state) {
        list.append(kv::FileItem::forFile(QStringLiteral("/photos/new.jpg"), 1));
        tell(model);
        state.PauseTiming();
        list.removeLast();
        model.refresh();
        state.ResumeTiming();
    }
}

// Told nothing: the whole list is compared.
void fileAdded(benchmark::State& state) {
    fileArrives(state, [](kv::FileTableModel& model) { model.refresh(); });
}
BENCHMARK(fileAdded)->Arg(500)->Arg(5000)->Arg(20000);

// The same, told that entries were appended.
void fileAppended(benchmark::State& state) {
    fileArrives(state, [](kv::FileTableModel& model) { model.refreshAppended(); });
}
BENCHMARK(fileAppended)->Arg(500)->Arg(5000)->Arg(20000);

// Pruning: every other entry's file is gone.
void halfRemoved(benchmark::State& state) {
    const QList<kv::FileItem> full = makeList(int(state.range(0)));
    QList<kv::FileItem> list = full;
    kv::FileTableModel model([&] { return list; }, columns());
    for (auto _ : state) {
        QList<kv::FileItem> kept;
        for (qsizetype i = 0; i < full.size(); i += 2)
            kept.append(full[i]);
        list = kept;
        model.refresh();
        state.PauseTiming();
        list = full;
        model.refresh();
        state.ResumeTiming();
    }
}
BENCHMARK(halfRemoved)->Arg(500)->Arg(5000);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
