// SPDX-License-Identifier: MIT
// Quitting while image jobs run: what finished is recorded before the process ends, what was cut short runs again.
#include "WorkflowTestSupport.h"

#include "platform/JobPool.h"
#include "platform/Quitting.h"
#include "workflows/ImageResizeViewModel.h"

#include <gtest/gtest.h>

using kv::ImageResizeViewModel;
using kv::ProcessingStatus;
using namespace std::chrono_literals;

namespace {

class QuittingWithResizeJobs : public kv::test::WorkflowModelTest<ImageResizeViewModel, kv::test::GatedResizeService> {
protected:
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
    ASSERT_TRUE(kv::jobPool().waitForDone(30000));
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

// A job still running when writing stops may have left its outputs half made: its entry stays pending, in the
// list and in the store, and runs again at the next start. A file that never got a worker is not started.
TEST_F(QuittingWithResizeJobs, AJobCutShortWaitsToRunAgainAndAWaitingOneNeverStarts) {
    const kv::test::OneWorkerPool oneWorker;
    auto model = makeModel();
    model->addFiles({image(QStringLiteral("running.png")), image(QStringLiteral("waiting.png"))});
    ASSERT_TRUE(service->waitForCalls(1));

    kv::quitting::finishJobs(kv::jobPool(), {0ms, 0ms});
    service->release(1); // it ends after the quit stopped writing
    ASSERT_TRUE(kv::jobPool().waitForDone(30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(service->calledNames(), QStringList{QStringLiteral("running.png")});
    for (const kv::FileItem& item : model->files())
        EXPECT_EQ(item.status.kind(), ProcessingStatus::Kind::Pending) << item.name.toStdString();
    for (const kv::FileItem& item : stored())
        EXPECT_EQ(item.status.kind(), ProcessingStatus::Kind::Pending) << item.name.toStdString();

    service->open();
    auto restarted = restart(model);
    finishJobs(*restarted, *service, 2);
    EXPECT_EQ(service->calls().size(), 3);
    for (const kv::FileItem& item : stored())
        EXPECT_EQ(item.status.kind(), ProcessingStatus::Kind::Completed) << item.name.toStdString();
}

} // namespace
