// SPDX-License-Identifier: MIT
// Opens the image converter over the stored list of the settings file given, as the application does at a start
// (recording a crash of the run beside the lists), and lets it run its pending entries. Its conversions write
// "<name>.converted" beside each file, but a file whose name begins with "poison" crashes the process (a
// segmentation fault, no core file), and one whose name begins with "hang" waits for ever while "<name>.hold" is
// there. Each conversion says "working on <name>" on standard error as it begins; "done" follows once no entry is
// pending any more, and the process ends.
//
// usage: converter_start_child SETTINGS_FILE
#include "platform/CrashRecord.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/SafeWrite.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ToolServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class PoisonedConversions final : public kv::ConversionJobService {
public:
    kv::ProcessingResult convert(const QString& inputPath, const kv::ConversionSettings&) const override {
        const QString name = QFileInfo(inputPath).fileName();
        std::fprintf(stderr, "working on %s\n", qPrintable(name));
        std::fflush(stderr);
        if (name.startsWith(QLatin1String("poison")))
            std::raise(SIGSEGV);
        while (name.startsWith(QLatin1String("hang")) && QFile::exists(inputPath + QStringLiteral(".hold")))
            ::pause();
        const QString output = inputPath + QStringLiteral(".converted");
        kv::SafeWrite().writeReplacing(output, "converted");
        return kv::ProcessingResult::forWrittenFile(output);
    }
    QString replacingOutputPath(const QString& inputPath, const kv::ConversionSettings&) const override {
        return inputPath + QStringLiteral(".converted");
    }
    QString detectFormat(const QString&) const override { return QStringLiteral("PNG"); }
};

bool anyPending(const QList<kv::FileItem>& files) {
    return std::any_of(files.cbegin(), files.cend(), [](const kv::FileItem& item) {
        return item.status.kind() == kv::ProcessingStatus::Kind::Pending
               || item.status.kind() == kv::ProcessingStatus::Kind::Processing;
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    kv::installTranslations(app);
    if (argc < 2) {
        std::fputs("usage: converter_start_child SETTINGS_FILE\n", stderr);
        return 2;
    }
    const QString settings = QString::fromLocal8Bit(argv[1]);
    // A crash ends the process by its signal, as a crash ends the application, not through a handler some runtime
    // installed (a sanitizer's reports and exits): the recorder hands it on to the default action.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    ::sigaction(SIGSEGV, &plain, nullptr);
    kv::crashes::recordIn(QFileInfo(settings).absolutePath() + QStringLiteral("/lists"));
    kv::SettingsPreferences preferences(settings);
    kv::ImageConverterViewModel model(preferences, std::make_shared<const PoisonedConversions>());
    const auto endWhenDone = [&model] {
        if (anyPending(model.files()))
            return;
        std::fputs("done\n", stderr);
        std::fflush(stderr);
        QCoreApplication::quit();
    };
    QObject::connect(&model, &kv::ImageWorkflowModel::jobFinished, &app, endWhenDone);
    QMetaObject::invokeMethod(&app, endWhenDone, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
