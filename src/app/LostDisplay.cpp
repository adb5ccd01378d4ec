// SPDX-License-Identifier: MIT
#include "app/LostDisplay.h"

#include "platform/Log.h"
#include "platform/Quitting.h"

#include <QThreadPool>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace kv::lostdisplay {
namespace {

QThreadPool* g_pool = nullptr;
QtMessageHandler g_previousHandler = nullptr;
std::atomic_flag g_ending;

[[noreturn]] void endNow() {
    // Only one thread ends the process; another that notices too waits for it.
    if (g_ending.test_and_set()) {
        for (;;)
            ::pause();
    }
    log::line(QStringLiteral("The display is gone: the work under way stops, to run again at the next start"));
    quitting::stopNow(*g_pool, quitting::Timing{}.stopWait);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

// Xlib's own handler exit()s; this one never returns.
int onXlibIOError(Display*) { endNow(); }

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    if (type == QtWarningMsg && saysDisplayLost(message))
        endNow();
}

} // namespace

bool saysDisplayLost(const QString& message) {
    return message.startsWith(QLatin1String("The X11 connection broke"))
           || message.startsWith(QLatin1String("The Wayland connection broke"));
}

void endOrderly(QThreadPool& pool) {
    static std::once_flag once;
    std::call_once(once, [&pool] {
        g_pool = &pool;
        // Qt says the connection broke, then exits.
        g_previousHandler = qInstallMessageHandler(onMessage);
        // Xlib, which Qt's X11 platform uses beside XCB, calls this when it finds the connection gone.
        XSetIOErrorHandler(onXlibIOError);
    });
}

} // namespace kv::lostdisplay
