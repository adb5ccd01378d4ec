// SPDX-License-Identifier: MIT
// Opens the image converter over the stored list of the settings file given, as the application does at a start,
// and lets it run its pending entries. Its conversions write "<name>.converted" beside each file, but a file whose
// name begins with "poison" crashes the process (a segmentation fault, no core file). Says "done" on standard
// error and ends once no entry is pending any more.
//
// usage: converter_start_child SETTINGS_FILE
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/SafeWrite.h"
#include "workflows/ImageConverterViewModel.h"
#include "workflows/ToolServices.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

class PoisonedConversions final : public kv::ConversionJobService {
public:
    kv::ProcessingResult convert(const QString& inputPath, const kv::ConversionSettings&) const override {
        if (QFileInfo(inputPath).fileName().startsWith(QLatin1String("poison"))) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // The default action, not a handler some runtime installed (a sanitizer's reports and aborts): the
            // process ends by the signal, as a crash ends it.
            struct sigaction plain {};
            plain.sa_handler = SIG_DFL;
            ::sigaction(SIGSEGV, &plain, nullptr);
            std::raise(SIGSEGV);
        }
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
    kv::SettingsPreferences preferences(QString::fromLocal8Bit(argv[1]));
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
