// SPDX-License-Identifier: MIT
// A batch of small TXT documents through the dummy tool's model as the application runs it:
//   dummy_batch_bench STATE OUT [COUNT] [KB]
// its settings in a settings file of its own (STATE/settings, lists beside it), temporaries recorded
// (STATE/records), the real writers, COUNT documents (9999) of KB kilobytes (1) into OUT. bench/dummy.sh times it
// against a plain loop of another program writing the same files.
// Prints one JSON line: {"files","seconds","list_bytes"}.
#include "Mimicore/Config.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "platform/TemporaryLedger.h"
#include "schema/SchemaLibrary.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>

#include <cstdio>

namespace {

int throughTheModel(const QString& folder, const QString& out, int count, int kilobytes, qint64& listBytes) {
    // The fake-data locale where the application keeps it, else in the build's resources.
    std::vector<std::filesystem::path> resourceFolders;
    const kv::Resources resources = kv::Resources::forApplication();
    for (const QString& root : resources.roots())
        resourceFolders.emplace_back(root.toStdString());
    resourceFolders.emplace_back(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).toStdString());
    mimicore::setResourceDirectories(resourceFolders);
    kv::SettingsPreferences preferences(folder + QStringLiteral("/settings/Kestrovane.conf"));
    kv::TemporaryLedger::process().keepRecordIn(folder + QStringLiteral("/records"));
    kv::DummyFileViewModel model(preferences, std::make_shared<kv::SchemaLibrary>(preferences),
                                 kv::makeDummyFileJobService());
    model.setOutputFolder(out);
    model.setFileType(kv::DummyFileType::Document);
    model.setDocumentFormat(kv::DummyDocumentFormat::txt);
    model.setFileSizeUnit(kv::FileSizeUnit::Kb);
    model.setFileSize(QString::number(kilobytes));
    model.setNumberOfFiles(count);
    QFutureWatcher<void> batch;
    QEventLoop loop;
    QObject::connect(&batch, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    batch.setFuture(model.generateFiles());
    loop.exec();
    preferences.sync();
    listBytes = model.fileList().bytesWritten();
    const qsizetype done = std::count_if(model.files().cbegin(), model.files().cend(), [](const kv::FileItem& item) {
        return item.status.kind() == kv::ProcessingStatus::Kind::Completed;
    });
    kv::TemporaryLedger::process().closeRecord();
    return done == count ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: dummy_batch_bench STATE OUT [COUNT] [KB]\n");
        return 2;
    }
    const QString folder = QDir(arguments[1]).absolutePath();
    const QString out = QDir(arguments[2]).absolutePath();
    const int count = arguments.size() > 3 ? arguments[3].toInt() : 9999;
    const int kilobytes = arguments.size() > 4 ? arguments[4].toInt() : 1;
    QDir().mkpath(out);

    QElapsedTimer timer;
    timer.start();
    qint64 listBytes = 0;
    const int status = throughTheModel(folder, out, count, kilobytes, listBytes);
    std::printf("{\"files\":%d,\"seconds\":%.3f,\"list_bytes\":%lld}\n", count, timer.nsecsElapsed() / 1e9, listBytes);
    return status;
}
