// SPDX-License-Identifier: MIT
// Rename benchmarks:
//   Preview/N        main-thread time of one settings change over N listed files (long lists are previewed on
//                    the job pool; the wait for that result is not counted)
//   PreviewSettled/N from one settings change until the new names and the duplicate set are published
//   SaveList/N       storing a list of N entries after one entry changed, as after every rename
//   MetadataLoad     the model reads 2,000 JPEGs in the background and merges the results
//   ExiftoolDates    `exiftool -DateTimeOriginal` over the same 2,000 files, for comparison
// Run: build/bench/rename_bench [--benchmark_filter=...]
#include "platform/Preferences.h"
#include "rename/BatchRenameViewModel.h"
#include "workflows/StoredFileList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

using namespace kv;

namespace {

// The model prints a line per added file; keep benchmark output readable while lists are built.
class QuietStdout {
public:
    QuietStdout() : m_saved(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// N empty files with camera-like names, made once per size.
QList<QUrl> listOf(int count) {
    static QHash<int, QList<QUrl>> made;
    if (made.contains(count))
        return made.value(count);
    const QString folder = scratch().path() + QStringLiteral("/list%1").arg(count);
    QDir().mkpath(folder);
    QList<QUrl> urls;
    urls.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
        QFile(path).open(QIODevice::WriteOnly);
        urls.append(QUrl::fromLocalFile(path));
    }
    made.insert(count, urls);
    return urls;
}

void waitFor(QFuture<void> future) {
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

// Until a preview being worked out on the job pool has been published.
void settle(BatchRenameViewModel& model) {
    while (model.isPreviewPending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void previewRun(benchmark::State& state, RenamePattern pattern, bool untilSettled) {
    MemoryPreferences preferences;
    preferences.setString(BatchRenameViewModel::renameTemplateStringKey, QStringLiteral("{original_name}_{index}"));
    const auto service = std::make_shared<BatchRenameService>();
    BatchRenameViewModel model(preferences, service);
    {
        QuietStdout quiet;
        model.addFiles(listOf(static_cast<int>(state.range(0))));
        model.setPattern(pattern);
        while (model.isLoadingMetadata())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        settle(model);
    }
    int round = 0;
    for (auto _ : state) {
        model.setPrefix(++round % 2 ? QStringLiteral("trip") : QStringLiteral("tour"));
        if (!untilSettled)
            state.PauseTiming();
        settle(model);
        if (!untilSettled)
            state.ResumeTiming();
        benchmark::DoNotOptimize(model.previewNames().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Preview(benchmark::State& state, RenamePattern pattern) { previewRun(state, pattern, false); }
void PreviewSettled(benchmark::State& state, RenamePattern pattern) { previewRun(state, pattern, true); }

void SaveList(benchmark::State& state) {
    QTemporaryDir folder;
    SettingsPreferences preferences(folder.path() + QStringLiteral("/Kestrovane.conf"));
    const int count = static_cast<int>(state.range(0));
    QList<FileItem> items;
    for (int i = 0; i < count; ++i)
        items.append(FileItem::forFile(QStringLiteral("/photos/IMG_%1.jpg").arg(i, 5, 10, QChar(u'0')), 1000));
    StoredFileList stored(preferences, BatchRenameViewModel::filesListKey);
    stored.replaced(items);
    stored.save(items);
    qsizetype row = 0;
    for (auto _ : state) {
        // One file renamed: its entry changes, and the list is stored.
        FileItem& renamed = items[row];
        renamed.status = renamed.status.kind() == ProcessingStatus::Kind::Completed ? ProcessingStatus::pending()
                                                                                    : ProcessingStatus::completed();
        stored.changed(row, renamed);
        stored.save(items);
        row = (row + 1) % count;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_save"] = double(stored.bytesWritten()) / double(state.iterations());
}

// 2,000 small JPEGs with a capture date, made once.
const QString& jpegFolder() {
    static const QString folder = [] {
        const QString path = scratch().path() + QStringLiteral("/jpegs");
        QDir().mkpath(path);
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        image.save(path + QStringLiteral("/template.jpg"), "JPEG", 80);
        auto exifImage = Exiv2::ImageFactory::open(QFile::encodeName(path + QStringLiteral("/template.jpg")).toStdString());
        exifImage->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:06:01 14:30:00");
        exifImage->setExifData(exif);
        exifImage->writeMetadata();
        for (int i = 0; i < 2000; ++i)
            QFile::copy(path + QStringLiteral("/template.jpg"), path + QStringLiteral("/photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        QFile::remove(path + QStringLiteral("/template.jpg"));
        return path;
    }();
    return folder;
}

void MetadataLoad(benchmark::State& state) {
    const QString folder = jpegFolder();
    MemoryPreferences preferences;
    BatchRenameViewModel model(preferences, std::make_shared<BatchRenameService>());
    {
        QuietStdout quiet;
        QList<QUrl> urls;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            urls.append(QUrl::fromLocalFile(folder + QLatin1Char('/') + name));
        model.addFiles(urls);
    }
    for (auto _ : state)
        waitFor(model.loadMetadata(model.files()));
    if (model.metadataCache().size() != 2000 || !model.metadataCache().cbegin()->creationDate)
        state.SkipWithError("metadata missing");
    state.SetItemsProcessed(state.iterations() * 2000);
}

void ExiftoolDates(benchmark::State& state) {
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (exiftool.isEmpty()) {
        state.SkipWithError("exiftool not installed (scripts/bootstrap.sh --bench)");
        return;
    }
    const QString folder = jpegFolder();
    for (auto _ : state) {
        QProcess process;
        process.start(exiftool, {QStringLiteral("-q"), QStringLiteral("-s3"), QStringLiteral("-DateTimeOriginal"), folder});
        process.waitForFinished(-1);
        const QByteArray out = process.readAllStandardOutput();
        if (out.count('\n') != 2000)
            state.SkipWithError("unexpected exiftool output");
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}

} // namespace

// A fixed number of rounds: each waits, untimed, for the background preview, which the timed part leaves out.
BENCHMARK_CAPTURE(Preview, sequence, RenamePattern::Sequence)
    ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(Preview, template, RenamePattern::Template)
    ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(PreviewSettled, sequence, RenamePattern::Sequence)
    ->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(SaveList)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MetadataLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExiftoolDates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
