// SPDX-License-Identifier: MIT
// The notes a job writes from its worker in its list's store (a file beside the settings, as the application
// keeps it), per job, against the work of a small conversion job:
//   Notes/Convert          that its work is under way, then what it made (a job that writes a new file)
//   Notes/ConvertFailed    that its work is under way, then that it ended (a job that failed)
//   Notes/Replace          the same with the file it replaces noted first, waiting until that is on disk
//   SmallConversion        the engine converting a 640 x 480 PNG photo to JPEG, the least work a job does
// Run: build/bench/job_notes_bench
#include "engine/conversion/ImageConversionService.h"
#include "platform/Preferences.h"
#include "workflows/FileListStore.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

enum class Ending { Made, Failed, Replaced };

void notes(benchmark::State& state, Ending ending) {
    SettingsPreferences preferences(scratch().filePath(QStringLiteral("Kestrovane.conf")));
    FileListStore list(preferences, QStringLiteral("converter_files_list"), FileListStore::Diagnostics::Quiet);
    QList<FileItem> items;
    for (int i = 0; i < 1000; ++i)
        items << FileItem::forFile(scratch().filePath(QStringLiteral("IMG_%1.png").arg(i)), 200000);
    list.replaceAll(items);
    list.save();
    const QString replaced = scratch().filePath(QStringLiteral("replaced.jpeg"));
    qsizetype next = 0;
    for (auto _ : state) {
        const FileItem& item = items[next++ % items.size()];
        const StoredFileList::JobNotes job =
            list.jobNotes(item.id, ending == Ending::Replaced ? std::optional<QString>(replaced) : std::nullopt);
        job.beforeWork();
        if (ending == Ending::Failed)
            job.ended();
        else
            job.finished(100000, replaced);
    }
}

void smallConversion(benchmark::State& state) {
    QImage photo(640, 480, QImage::Format_RGB888);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QString input = scratch().filePath(QStringLiteral("photo.png"));
    photo.save(input);
    const ImageConversionService service;
    ConversionSettings settings;
    settings.targetFormat = ImageFormat::Jpeg;
    settings.outputFolder = scratch().filePath(QStringLiteral("out"));
    for (auto _ : state)
        benchmark::DoNotOptimize(service.convert(input, settings));
}

} // namespace

BENCHMARK_CAPTURE(notes, Convert, Ending::Made)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(notes, ConvertFailed, Ending::Failed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(notes, Replace, Ending::Replaced)->Unit(benchmark::kMicrosecond);
BENCHMARK(smallConversion)->Name("SmallConversion")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
