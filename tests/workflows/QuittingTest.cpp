// SPDX-License-Identifier: MIT
// Quitting while image jobs run: what finished is recorded before the process ends, what was cut short runs again.
#include "WorkflowTestSupport.h"

#include "platform/JobPool.h"
#include "platform/Quitting.h"
#include "support/Patience.h"
#include "workflows/ImageResizeViewModel.h"

#include <gtest/gtest.h>

using kv::ImageResizeViewModel;
using kv::ProcessingStatus;
using namespace std::chrono_literals;

namespace {

class QuittingWithResizeJobs : public kv::test::WorkflowModelTest<ImageResizeViewModel, kv::test::GatedResizeService> {
public:
    using WorkflowModelTest::image;
    using WorkflowModelTest::makeModel;
    using WorkflowModelTest::service;
    using WorkflowModelTest::stored;

    void TearDown() override {
        kv::quitting::resetForTests();
        WorkflowModelTest::TearDown();
    }
    // The next start of the application, in the same store.
    std::unique_ptr<ImageResizeViewModel> restart(std::unique_ptr<ImageResizeViewModel>& model) {
        model.reset();
        kv::quitting::resetForTests();
        return makeModel();
    }
};

// The job finished just as the window closed: its outcome was still on its way to the model when the event loop
// ended. The quit delivers it, so the list records the set and the next start does not make it again.
TEST_F(QuittingWithResizeJobs, AJobThatFinishedAsTheAppQuitIsRecordedAndNotRunAgain) {
    service->result.outputPaths = QStringList{dir.filePath(QStringLiteral("AppIcon.appiconset"))};
    auto model = makeModel();
    model->addFiles({image(QStringLiteral("logo.png"))});
    service->release(1);
    ASSERT_TRUE(kv::jobPool().waitForDone(kv::test::patienceMs));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].status.kind(), ProcessingStatus::Kind::Pending);

    kv::quitting::finishJobs(kv::jobPool(), {0ms, 0ms});
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].status.kind(), ProcessingStatus::Kind::Completed);

    auto restarted = restart(model);
    ASSERT_EQ(restarted->files().size(), 1);
    EXPECT_EQ(restarted->files()[0].status.kind(), ProcessingStatus::Kind::Completed);
    QCoreApplication::processEvents();
    EXPECT_EQ(service->calls().size(), 1) << "the finished set is not made again";
}

// A job still running when writing stops, with a file waiting behind it for the one worker. Quits, lets the
// running job end, and checks what the list and the store say; then restarts and lets everything run.
// Returns the names the restart ran.
QStringList quitWhileAJobRuns(QuittingWithResizeJobs& test, kv::test::GatedResizeService::Writes writes,
                              ProcessingStatus::Kind runningAfterQuit) {
    QStringList ranAgain;
    [&] {
        const kv::test::OneWorkerPool oneWorker;
        test.service->writes = writes;
        auto model = test.makeModel();
        model->addFiles({test.image(QStringLiteral("running.png")), test.image(QStringLiteral("waiting.png"))});
        ASSERT_TRUE(test.service->waitForCalls(1));

        kv::quitting::finishJobs(kv::jobPool(), {0ms, 0ms});
        test.service->release(1); // it ends after the quit stopped writing
        ASSERT_TRUE(kv::jobPool().waitForDone(kv::test::patienceMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(test.service->calledNames(), QStringList{QStringLiteral("running.png")}) << "the waiting file never starts";
        const auto statuses = [](const QList<kv::FileItem>& items) {
            QHash<QString, ProcessingStatus::Kind> kinds;
            for (const kv::FileItem& item : items)
                kinds.insert(item.name, item.status.kind());
            return kinds;
        };
        const QHash<QString, ProcessingStatus::Kind> expected{{QStringLiteral("running.png"), runningAfterQuit},
                                                              {QStringLiteral("waiting.png"), ProcessingStatus::Kind::Pending}};
        EXPECT_EQ(statuses(model->files()), expected);
        EXPECT_EQ(statuses(test.stored()), expected);

        test.service->open();
        const qsizetype before = test.service->calls().size();
        auto restarted = test.restart(model);
        ASSERT_TRUE(kv::jobPool().waitForDone(kv::test::patienceMs));
        QCoreApplication::processEvents();
        ranAgain = test.service->calledNames().mid(before);
        for (const kv::FileItem& item : test.stored())
            EXPECT_EQ(item.status.kind(), ProcessingStatus::Kind::Completed) << item.name.toStdString();
    }();
    return ranAgain;
}

// One of its writes was refused: its outputs may be half made, so its entry stays pending, in the list and in the
// store, and runs again at the next start.
TEST_F(QuittingWithResizeJobs, AJobWhoseWriteWasRefusedWaitsToRunAgain) {
    EXPECT_EQ(quitWhileAJobRuns(*this, kv::test::GatedResizeService::Writes::AfterGate, ProcessingStatus::Kind::Pending),
              (QStringList{QStringLiteral("running.png"), QStringLiteral("waiting.png")}));
}

// It had written everything before the stop and only handed its result back after: that is recorded, and the
// next start does not make the set again.
TEST_F(QuittingWithResizeJobs, AJobThatMadeEverythingBeforeTheStopIsRecordedThoughItEndedAfter) {
    EXPECT_EQ(quitWhileAJobRuns(*this, kv::test::GatedResizeService::Writes::BeforeGate, ProcessingStatus::Kind::Completed),
              QStringList{QStringLiteral("waiting.png")});
}

} // namespace
