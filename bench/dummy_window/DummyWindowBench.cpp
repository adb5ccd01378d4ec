// SPDX-License-Identifier: MIT
// A batch of small TXT documents made by the dummy tool beside a list that already holds LISTED files, two ways:
//   window FOLDER COUNT LISTED [KB]  in the application's main window at 1100x720 (any platform; offscreen by
//                                    default), started with the Generate button, the tool's screen showing
//   model FOLDER COUNT LISTED [KB]   the same model with no window
// Both use a settings file of their own (FOLDER/settings), record temporaries (FOLDER/records), write into
// FOLDER/out, and list LISTED files made beforehand in FOLDER/listed. Prints one JSON line:
// {"mode","files","listed","seconds","view_work_first","view_work_last"}: the table's work (entries examined,
// rows measured, relayouts, row buttons set, names ordered) per finished file over the first and the last tenth of the batch,
// which stay the same however long the list is when the window keeps pace with the model.
#include "Mimicore/Config.h"
#include "app/KestrovaneApp.h"
#include "app/MainWindow.h"
#include "app/ScreenFactory.h"
#include "dummy/DummyFileViewModel.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "platform/TemporaryLedger.h"
#include "schema/SchemaLibrary.h"
#include "screens/files/dummy/DummyFileGeneratorView.h"
#include "screens/frame/FileTableView.h"
#include "widgets/FileRevealer.h"
#include "workflows/ModelRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

class NoRevealer final : public kv::FileRevealer {
public:
    bool reveal(const QString&) override { return true; }
};

void useBundledLocale() {
    std::vector<std::filesystem::path> folders;
    // Kept in a variable: a loop over roots() of a temporary would read its list after the temporary is gone.
    const kv::Resources resources = kv::Resources::forApplication();
    for (const QString& root : resources.roots())
        folders.emplace_back(root.toStdString());
    folders.emplace_back(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources")).toStdString());
    mimicore::setResourceDirectories(folders);
}

// LISTED finished entries whose files are on disk, as an earlier batch leaves them.
QList<kv::FileItem> listedFiles(const QString& folder, int count) {
    QDir().mkpath(folder);
    QList<kv::FileItem> items;
    items.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("dummy_listed_%1.txt").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            return {};
        file.close();
        kv::FileItem item = kv::FileItem::forFile(path, 1);
        item.status = kv::ProcessingStatus::completed();
        item.outputPath = path;
        item.outputSize = 1;
        items.append(item);
    }
    return items;
}

void configure(kv::DummyFileViewModel& model, const QString& out, int count, int kilobytes) {
    model.setOutputFolder(out);
    model.setFileType(kv::DummyFileType::Document);
    model.setDocumentFormat(kv::DummyDocumentFormat::txt);
    model.setFileSizeUnit(kv::FileSizeUnit::Kb);
    model.setFileSize(QString::number(kilobytes));
    model.setNumberOfFiles(count);
}

struct Run {
    double seconds = 0;
    double workFirst = 0; // per finished file, first tenth
    double workLast = 0;  // per finished file, last tenth
    bool complete = false;
};

// Runs the batch, noting the table's work (when there is a table) as files finish.
Run runBatch(kv::DummyFileViewModel& model, int count, const std::function<void()>& start,
             const kv::FileTableView* table) {
    const int tenth = std::max(1, count / 10);
    int finished = 0;
    qint64 atStart = 0, atFirstTenth = 0, atLastTenth = 0, atEnd = 0;
    const auto work = [table] { return table ? table->work().total() : 0; };
    QObject::connect(&model, &kv::DummyFileViewModel::fileFinished, &model, [&] {
        ++finished;
        if (finished == tenth)
            atFirstTenth = work();
        if (finished == count - tenth)
            atLastTenth = work();
    });
    QEventLoop loop;
    QObject::connect(&model, &kv::DummyFileViewModel::isGeneratingChanged, &loop, [&] {
        if (!model.isGenerating())
            loop.quit();
    });
    atStart = work();
    QElapsedTimer timer;
    timer.start();
    start();
    if (model.isGenerating())
        loop.exec();
    Run run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    // What the table still had to do once the last file was in.
    QCoreApplication::processEvents();
    atEnd = work();
    run.workFirst = double(atFirstTenth - atStart) / tenth;
    run.workLast = double(atEnd - atLastTenth) / tenth;
    run.complete = finished == count;
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::installTranslations(app);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: dummy_window_bench window|model FOLDER COUNT LISTED [KB]\n");
        return 2;
    }
    const QString mode = arguments[1];
    const QString folder = QDir(arguments[2]).absolutePath();
    const int count = arguments[3].toInt();
    const int listed = arguments[4].toInt();
    const int kilobytes = arguments.size() > 5 ? arguments[5].toInt() : 1;
    const QString out = folder + QStringLiteral("/out");
    QDir().mkpath(out);
    useBundledLocale();
    kv::TemporaryLedger::process().keepRecordIn(folder + QStringLiteral("/records"));

    const QList<kv::FileItem> earlier = listedFiles(folder + QStringLiteral("/listed"), listed);
    if (earlier.size() != listed) {
        std::fprintf(stderr, "could not make the listed files\n");
        return 1;
    }

    Run run;
    if (mode == QLatin1String("window")) {
        auto* preferences = new kv::SettingsPreferences(folder + QStringLiteral("/settings/Kestrovane.conf"));
        kv::KestrovaneApp kestrovane(std::unique_ptr<kv::Preferences>(preferences), std::make_unique<NoRevealer>());
        auto* model = kestrovane.models().model<kv::DummyFileViewModel>();
        configure(*model, out, count, kilobytes);
        model->fileList().replaceAll(earlier);
        model->saveFiles();
        kv::MainWindow* window = kestrovane.newWindow();
        window->resize(1100, 720);
        window->select(kv::SidebarItem::DummyFileGenerator);
        if (!QTest::qWaitForWindowExposed(window)) {
            std::fprintf(stderr, "the window did not show\n");
            return 1;
        }
        auto* screen = qobject_cast<kv::DummyFileGeneratorView*>(window->currentScreen());
        if (!screen || screen->tableModel().rowCount() != listed) {
            std::fprintf(stderr, "the dummy screen did not show the listed files\n");
            return 1;
        }
        QCoreApplication::processEvents();
        QAction* generate = screen->action(QStringLiteral("generateAction"));
        run = runBatch(*model, count, [generate] { generate->trigger(); }, screen->table());
        run.complete = run.complete && screen->tableModel().rowCount() == listed + count;
    } else {
        kv::SettingsPreferences preferences(folder + QStringLiteral("/settings/Kestrovane.conf"));
        kv::DummyFileViewModel model(preferences, std::make_shared<kv::SchemaLibrary>(preferences),
                                     kv::makeDummyFileJobService());
        configure(model, out, count, kilobytes);
        model.fileList().replaceAll(earlier);
        model.saveFiles();
        run = runBatch(model, count, [&model] { model.generateFiles(); }, nullptr);
    }
    kv::TemporaryLedger::process().closeRecord();
    std::printf("{\"mode\":\"%s\",\"files\":%d,\"listed\":%d,\"seconds\":%.3f,\"view_work_first\":%.2f,"
                "\"view_work_last\":%.2f}\n",
                qPrintable(mode), count, listed, run.seconds, run.workFirst, run.workLast);
    return run.complete ? 0 : 1;
}
