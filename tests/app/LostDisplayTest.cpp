// SPDX-License-Identifier: MIT
// A lost display ends the application as a termination signal's last step does: the jobs are told to stop and
// waited for, this run's temporaries go, and the process leaves at once (no exit(), whose destruction of static
// objects would crash the workers still running).
#include "app/LostDisplay.h"

#include "platform/Quitting.h"
#include "platform/TemporaryLedger.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

// Last: its macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

struct Warning {
    const char* text;
    bool displayLost;
};

TEST(LostDisplay, OnlyABrokenConnectionToTheDisplayEndsTheApp) {
    const Warning warnings[] = {
        {"The X11 connection broke: I/O error (code 1)", true},
        {"The X11 connection broke (error 1). Did the X11 server die?", true},
        {"The Wayland connection broke. Did the Wayland compositor die?", true},
        {"QXcbConnection: XCB error: 3 (BadWindow), sequence: 811, resource id: 0", false},
        {"Could not connect to display :0", false},
        {"the X11 connection broke", false},
        {"", false},
    };
    for (const Warning& warning : warnings) {
        SCOPED_TRACE(warning.text);
        EXPECT_EQ(kv::lostdisplay::saysDisplayLost(QString::fromLatin1(warning.text)), warning.displayLost);
    }
}

// In a process of its own: a job at work and a temporary of this run when the display goes, noticed by Qt (which
// says so, then exits) or by Xlib (which calls its I/O error handler, then exits).
void loseTheDisplayWhileAJobRuns(const QString& folder, const std::function<void()>& notice) {
    QThreadPool pool;
    kv::TemporaryLedger::process().makeFolder(folder, QStringLiteral("temporary-"));
    pool.start([folder] {
        kv::test::writeFile(folder + QStringLiteral("/job-started"), {});
        while (!kv::quitting::writingStopped())
            QThread::msleep(1);
        kv::test::writeFile(folder + QStringLiteral("/job-stopped"), {});
    });
    while (!QFile::exists(folder + QStringLiteral("/job-started")))
        QThread::msleep(1);
    kv::lostdisplay::endOrderly(pool);
    notice();
    std::abort(); // not reached: the process ended in `notice`
}

struct Notice {
    const char* by;
    std::function<void()> notice;
};

TEST(LostDisplayDeathTest, TheJobsStopAndTheTemporariesGoBeforeTheProcessEnds) {
    const Notice notices[] = {
        {"Qt", [] { qWarning("The X11 connection broke: I/O error (code 1)"); }},
        {"Xlib",
         [] {
             // The handler in force is called as Xlib calls it.
             const XIOErrorHandler handler = XSetIOErrorHandler(nullptr);
             XSetIOErrorHandler(handler);
             handler(nullptr);
         }},
    };
    for (const Notice& notice : notices) {
        SCOPED_TRACE(notice.by);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        EXPECT_EXIT(loseTheDisplayWhileAJobRuns(folder.path(), notice.notice), ::testing::ExitedWithCode(1), "");
        const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(left.join(u' ').toStdString(), "job-started job-stopped");
    }
}

} // namespace
