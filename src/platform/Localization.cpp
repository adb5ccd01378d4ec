// SPDX-License-Identifier: MIT
#include "platform/Localization.h"

#include <QCoreApplication>
#include <QTranslator>

namespace kv {

QString L(const char* key) {
    // qtTrId answers the id itself when no table has it, which is exactly the fallback we want.
    return qtTrId(key);
}

QString L(const QString& key) {
    const QByteArray utf8 = key.toUtf8();
    return qtTrId(utf8.constData());
}

void installTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/i18n/kestrovane_en.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace kv
