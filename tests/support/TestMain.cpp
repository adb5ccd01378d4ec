// SPDX-License-Identifier: MIT
// Shared main of every test program: a Qt application on the offscreen platform, with the string tables, in a
// home folder of its own, so that running the tests never touches the settings, lists or documents of the
// person who runs them.
#include "platform/JobPool.h"
#include "platform/Localization.h"
#include "platform/images/SvgRasterizer.h"

#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>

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
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(variable);
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("KestrovaneTests"));
    TestApplication::setApplicationName(QStringLiteral("KestrovaneTests"));
    kv::installTranslations(app);
    // Drawings are drawn by the build's own svgrender.
    kv::SvgRasterizer::setProgram(QStringLiteral(KV_BUILD_DIR "/Resources/Tools/svgrender"));
    // Fake services hold their calls so that a test can watch several jobs at once; on a machine of one or two
    // cores the pool would queue them instead. Tests of queueing set the pool's size themselves.
    kv::jobPool().setMaxThreadCount(std::max(kv::jobPool().maxThreadCount(), 4));
    return RUN_ALL_TESTS();
}
