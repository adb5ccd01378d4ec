// SPDX-License-Identifier: MIT
// Shared main of every test program: a Qt application on the offscreen platform, with the string tables.
#include "platform/Localization.h"

#include <gtest/gtest.h>

#ifdef KV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("KestrovaneTests"));
    TestApplication::setApplicationName(QStringLiteral("KestrovaneTests"));
    kv::installTranslations(app);
    return RUN_ALL_TESTS();
}
