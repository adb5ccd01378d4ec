// SPDX-License-Identifier: MIT
// A batch of small TXT documents, two ways:
//   model FOLDER [COUNT] [KB]  the dummy tool's model as the application runs it: its settings in a settings file
//                              of its own (FOLDER/settings, lists beside it), temporaries recorded (FOLDER/records),
//                              the real writers, COUNT documents of KB kilobytes into FOLDER/out
//   loop FOLDER [COUNT] [KB]   a plain loop writing as many files of as many bytes into FOLDER/out, each to a
//                              temporary file, flushed to disk (fsync) and renamed into place
// Prints one JSON line: {"mode","files","seconds","list_bytes"}.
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
#include <cstdlib>
#include <unistd.h>

namespace {

int plainLoop(const QString& out, int count, int kilobytes) {
    const QByteArray bytes(kilobytes * 1000, 'x');
    for (int i = 1; i <= count; ++i) {
        QByteArray temporary = QFile::encodeName(out + QStringLiteral("/.dummy.kv-XXXXXX"));
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0
            || ::close(fd) != 0)
            return 1;
        const QByteArray name = QFile::encodeName(out + QStringLiteral("/dummy_%1KB_%2.txt").arg(kilobytes).arg(i));
        if (::rename(temporary.constData(), name.constData()) != 0)
            return 1;
    }
    return 0;
}

int throughTheModel(const QString& folder, const QString& out, int count, int kilobytes, qint64& listBytes) {
    // The fake-data locale where the application keeps it, else in the build's resources.
    std::vector<std::filesystem::path> resourceFolders;
    for (const QString& root : kv::Resources::forApplication().roots())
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
        std::fprintf(stderr, "usage: dummy_batch_bench model|loop FOLDER [COUNT] [KB]\n");
        return 2;
    }
    const QString mode = arguments[1];
    const QString folder = QDir(arguments[2]).absolutePath();
    const int count = arguments.size() > 3 ? arguments[3].toInt() : 9999;
    const int kilobytes = arguments.size() > 4 ? arguments[4].toInt() : 1;
    const QString out = folder + QStringLiteral("/out");
    QDir().mkpath(out);

    QElapsedTimer timer;
    timer.start();
    qint64 listBytes = 0;
    const int status = mode == QLatin1String("model") ? throughTheModel(folder, out, count, kilobytes, listBytes)
                                                      : plainLoop(out, count, kilobytes);
    std::printf("{\"mode\":\"%s\",\"files\":%d,\"seconds\":%.3f,\"list_bytes\":%lld}\n", qPrintable(mode), count,
                timer.nsecsElapsed() / 1e9, listBytes);
    return status;
}
