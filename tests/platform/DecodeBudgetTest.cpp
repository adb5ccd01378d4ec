// SPDX-License-Identifier: MIT
#include "platform/DecodeBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using kv::DecodeBudget;

namespace {

// A budget of 100 bytes where jobs of 10 bytes or less are small. Each waiting job reports through the wait
// hook, so the test knows a job is queued without sleeping; admissions are recorded in order.
class DecodeBudgetTest : public ::testing::Test {
protected:
    DecodeBudgetTest()
        : budget(100, 10, DecodeBudget::Hooks{[this] { onWait(); }, {}}) {}

    // Starts a job on its own thread; it asks for `bytes`, records its admission and holds its ticket until
    // `release` is fulfilled.
    void start(const char* name, qint64 bytes) {
        auto release = std::make_shared<std::promise<void>>();
        releases[name] = release;
        auto admitted = std::make_shared<std::promise<void>>();
        admittedFutures[name] = admitted->get_future();
        threads.emplace_back([this, name, bytes, release, admitted] {
            const DecodeBudget::Ticket ticket = budget.admit(bytes);
            {
                const std::lock_guard lock(mutex);
                order.push_back(name);
            }
            admitted->set_value();
            release->get_future().wait();
        });
    }
    // Starts a job that must queue, and returns once it waits.
    void startQueued(const char* name, qint64 bytes) {
        std::future<void> waiting = nextWait();
        start(name, bytes);
        waiting.wait();
    }
    void finish(const char* name) { releases.at(name)->set_value(); }
    void awaitAdmission(const char* name) { admittedFutures.at(name).wait(); }
    bool isAdmitted(const char* name) {
        return admittedFutures.at(name).wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    std::vector<std::string> admissions() {
        const std::lock_guard lock(mutex);
        return order;
    }

    ~DecodeBudgetTest() override {
        for (auto& [name, release] : releases) {
            try {
                release->set_value();
            } catch (const std::future_error&) {
            }
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    DecodeBudget budget;

private:
    std::future<void> nextWait() {
        const std::lock_guard lock(mutex);
        waitSignal = std::promise<void>();
        return waitSignal.get_future();
    }
    void onWait() {
        const std::lock_guard lock(mutex);
        waitSignal.set_value();
    }

    std::mutex mutex;
    std::promise<void> waitSignal;
    std::vector<std::string> order;
    std::map<std::string, std::shared_ptr<std::promise<void>>> releases;
    std::map<std::string, std::future<void>> admittedFutures;
    std::vector<std::thread> threads;
};

TEST_F(DecodeBudgetTest, LargeJobsStartInArrivalOrderAsRoomFreesUp) {
    start("A", 60);
    awaitAdmission("A");
    startQueued("B", 60); // does not fit beside A
    startQueued("C", 30); // would fit beside A, but B came first
    EXPECT_FALSE(isAdmitted("C"));
    EXPECT_EQ(budget.waiting(), 2);

    finish("A");
    awaitAdmission("B");
    awaitAdmission("C"); // 60 + 30 fit together
    // B and C are let in at once; their threads may record that in either order.
    std::vector<std::string> order = admissions();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.front(), "A");
    std::sort(order.begin() + 1, order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(budget.largeInFlight(), 90);
    finish("B");
    finish("C");
}

TEST_F(DecodeBudgetTest, SmallJobsNeverWaitBehindLargeOnes) {
    start("A", 100);
    awaitAdmission("A");
    startQueued("B", 50);
    for (const char* small : {"s1", "s2", "s3", "s4", "s5"}) {
        start(small, 10);
        awaitAdmission(small);
    }
    EXPECT_FALSE(isAdmitted("B"));
    finish("A");
    awaitAdmission("B");
    EXPECT_EQ(admissions().back(), "B");
}

TEST_F(DecodeBudgetTest, AJobLargerThanTheWholeBudgetRunsAlone) {
    start("A", 30);
    awaitAdmission("A");
    startQueued("huge", 1000);
    startQueued("after", 20);
    finish("A");
    awaitAdmission("huge");
    EXPECT_FALSE(isAdmitted("after"));
    EXPECT_EQ(budget.largeInFlight(), 100);
    finish("huge");
    awaitAdmission("after");
    EXPECT_EQ(admissions(), (std::vector<std::string>{"A", "huge", "after"}));
}

TEST_F(DecodeBudgetTest, EveryTicketGivesItsBytesBackOnce) {
    {
        const DecodeBudget::Ticket first = budget.admit(40);
        const DecodeBudget::Ticket copy = first;
        EXPECT_EQ(budget.largeInFlight(), 40);
    }
    EXPECT_EQ(budget.largeInFlight(), 0);
    const DecodeBudget::Ticket small = budget.admit(10);
    EXPECT_EQ(budget.largeInFlight(), 0);
}

TEST(DecodeBudgetSizes, APeakIsTwelveBytesAPixel) {
    EXPECT_EQ(DecodeBudget::bytesFor(QSize(16384, 16384)), qint64(16384) * 16384 * 12);
    EXPECT_EQ(DecodeBudget::bytesFor(QSize()), 0);
}

} // namespace
