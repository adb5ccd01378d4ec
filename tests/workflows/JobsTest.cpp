// SPDX-License-Identifier: MIT
// A job's outcome reaches its model only as a queued call on the model's thread, never inside the code that
// started the job: even a job that is done before the starting code returns waits for the event loop.
#include "platform/JobPool.h"
#include "workflows/Jobs.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Jobs, AnOutcomeIsDeliveredOnlyByTheEventLoop) {
    constexpr int jobs = 2000;
    QObject context;
    auto channel = std::make_shared<kv::JobChannel>(&context);
    int delivered = 0;
    int started = 0;
    for (int i = 0; i < jobs; ++i) {
        kv::runJob(&context, [] { return 1; }, [&](const kv::JobOutcome<int>& outcome) {
            EXPECT_EQ(outcome.result, 1);
            ++delivered;
        });
        kv::runQueuedJob(&context, channel, std::make_shared<kv::JobTicket>(), [&] { ++started; }, [] { return 2; },
                         [&](const kv::JobOutcome<int>& outcome) {
                             EXPECT_EQ(outcome.result, 2);
                             ++delivered;
                         });
        // A finished job may be a moment ahead of the code that started it; its outcome still waits.
        if (i % 100 == 0)
            kv::jobPool().waitForDone();
    }
    kv::jobPool().waitForDone();
    EXPECT_EQ(delivered, 0) << "nothing is handed over before the event loop runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 2 * jobs);
    EXPECT_EQ(started, jobs);
}

} // namespace
