// SPDX-License-Identifier: MIT
// Starts the application with a stored compress list of many entries and measures how long the first window
// takes to show the whole list, and the peak memory of the process, in the phases a relaunch goes through.
//
//   list_startup_bench [entries] [completed|failed|pending]
//
// Prints one JSON line. Target on the development machine: 20,000 entries in under 1 s and under 100 MB.
// Each run is a process of its own, so the peak memory is that of one start-up.
#include "app/KestrovaneApp.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "widgets/FileRevealer.h"
#include "workflows/FileItem.h"
#include "workflows/ImageCompressViewModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Entries for files that exist (so restoring keeps them), named as a camera names its photos.
QByteArray storedList(int count, const QString& folder, const QString& kind) {
    QList<kv::FileItem> items;
    items.reserve(count);
    const QString input = folder + QStringLiteral("/input.jpg");
    const QString output = folder + QStringLiteral("/output.jpg");
    for (int i = 0; i < count; ++i) {
        kv::FileItem item = kv::FileItem::forFile(input, 2'000'000 + i);
        item.name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        if (kind == QLatin1String("completed")) {
            item.status = kv::ProcessingStatus::completed();
            item.outputPath = output;
            item.outputSize = 900'000 + i;
        } else if (kind == QLatin1String("failed")) {
            item.status = kv::ProcessingStatus::failed(QStringLiteral("The image could not be read."));
        }
        items.append(item);
    }
    return kv::encodeFileList(items);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::installTranslations(app);
    const QStringList arguments = QApplication::arguments();
    const int count = arguments.size() > 1 ? arguments[1].toInt() : 20000;
    const QString kind = arguments.size() > 2 ? arguments[2] : QStringLiteral("completed");

    QTemporaryDir folder;
    for (const char* name : {"input.jpg", "output.jpg"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write("not an image: pending jobs fail at once");
    }
    auto preferences = std::make_unique<kv::MemoryPreferences>();
    {
        // Stored as a relaunch finds it: in the list's own store.
        kv::FileListStore seed(*preferences, QString::fromLatin1(kv::ImageCompressViewModel::filesListKey),
                               kv::FileListStore::Diagnostics::Quiet);
        seed.replaceAll(kv::decodeFileList(storedList(count, folder.path(), kind)).value_or(QList<kv::FileItem>()));
        seed.save();
    }
    const long baseline = peakKilobytes();

    QElapsedTimer timer;
    timer.start();
    kv::KestrovaneApp kestrovane(std::move(preferences), std::make_unique<kv::DesktopFileRevealer>());
    kestrovane.newWindow();
    const qint64 windowShown = timer.elapsed();
    // Everything queued by the start-up (row updates, finished jobs) is delivered.
    QApplication::processEvents();
    const qint64 settled = timer.elapsed();
    std::printf("{\"entries\":%d,\"kind\":\"%s\",\"window_ms\":%lld,\"settled_ms\":%lld,\"peak_mb\":%.1f,"
                "\"added_mb\":%.1f}\n",
                count, qPrintable(kind), windowShown, settled, peakKilobytes() / 1024.0,
                (peakKilobytes() - baseline) / 1024.0);
    return 0;
}
