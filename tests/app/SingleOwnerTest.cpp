// SPDX-License-Identifier: MIT
// One process owns the stored lists: the launches after it hand over to it, or, when it does not answer, stay
// away from the lists.
#include "app/SingleOwner.h"

#include "support/Patience.h"

#include <QEventLoop>
#include <QFile>
#include <QFuture>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using kv::SingleOwner;
using namespace std::chrono_literals;

namespace {

// A launch that the owner answers waits for the answer as long as a test waits for anything.
constexpr std::chrono::milliseconds untilAnswered{kv::test::patienceMs};

class SingleOwnerTest : public ::testing::Test {
protected:
    SingleOwnerTest() {
        places.lockFile = dir.filePath(QStringLiteral("config/Kestrovane/owner.lock"));
        places.socketName = dir.filePath(QStringLiteral("owner.socket"));
        // Launches play on threads of their own, all at once, whatever the machine's cores: an owner waits in its
        // event loop for the others.
        launchers.setMaxThreadCount(16);
    }
    // A later launch's claim, on a thread of its own: the owner answers from this thread's event loop.
    QFuture<SingleOwner::Claim> claimElsewhere(std::chrono::milliseconds patience) {
        return QtConcurrent::run(&launchers, [places = places, patience] {
            SingleOwner::Claim claim = SingleOwner::Claim::Owner;
            const std::unique_ptr<SingleOwner> owner = SingleOwner::claim(places, claim, patience);
            EXPECT_EQ(owner != nullptr, claim == SingleOwner::Claim::Owner);
            return claim;
        });
    }
    static SingleOwner::Claim result(QFuture<SingleOwner::Claim> future) {
        EXPECT_TRUE(kv::test::eventually([&future] { return future.isFinished(); }));
        return future.isFinished() ? future.result() : SingleOwner::Claim::Owner;
    }
    // The lock held as another process holds it, by a descriptor of its own.
    int holdLock() const {
        const int fd = ::open(QFile::encodeName(places.lockFile).constData(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }

    QTemporaryDir dir;
    SingleOwner::Places places;
    QThreadPool launchers;
};

// The first launch owns the lists; each later one is answered with a window of the owner's and owns nothing;
// once the owner is gone, the next launch owns them.
TEST_F(SingleOwnerTest, LaterLaunchesHandOverToTheOwnerAndTheNextOneOwnsOnceItIsGone) {
    SingleOwner::Claim claim = SingleOwner::Claim::NoAnswer;
    std::unique_ptr<SingleOwner> owner = SingleOwner::claim(places, claim, 1s);
    ASSERT_EQ(claim, SingleOwner::Claim::Owner);
    ASSERT_TRUE(owner);
    int windows = 0;
    owner->onNewWindowRequest([&windows] { ++windows; });

    EXPECT_EQ(result(claimElsewhere(untilAnswered)), SingleOwner::Claim::HandedOver);
    EXPECT_EQ(result(claimElsewhere(untilAnswered)), SingleOwner::Claim::HandedOver);
    EXPECT_EQ(windows, 2);

    owner.reset();
    EXPECT_EQ(result(claimElsewhere(untilAnswered)), SingleOwner::Claim::Owner);
}

// Several launches at the same moment: exactly one owns the lists, and every other is handed a window.
TEST_F(SingleOwnerTest, LaunchesAtTheSameMomentHaveExactlyOneOwner) {
    constexpr int launches = 6;
    std::atomic<int> owners = 0;
    std::atomic<int> handedOver = 0;
    std::atomic<int> windows = 0;
    QList<QFuture<SingleOwner::Claim>> claims;
    for (int i = 0; i < launches; ++i) {
        claims << QtConcurrent::run(&launchers, [&] {
            SingleOwner::Claim claim = SingleOwner::Claim::NoAnswer;
            const std::unique_ptr<SingleOwner> owner = SingleOwner::claim(places, claim, untilAnswered);
            if (claim != SingleOwner::Claim::Owner) {
                handedOver += claim == SingleOwner::Claim::HandedOver;
                return claim;
            }
            ++owners;
            // The owner answers from an event loop of its thread until the others are done (or give up).
            owner->onNewWindowRequest([&windows] { ++windows; });
            QEventLoop loop;
            QTimer check;
            QObject::connect(&check, &QTimer::timeout, [&] {
                if (handedOver + owners >= launches)
                    loop.quit();
            });
            check.start(10);
            QTimer::singleShot(untilAnswered, &loop, &QEventLoop::quit);
            loop.exec();
            return claim;
        });
    }
    for (const auto& claim : claims)
        result(claim);
    EXPECT_EQ(owners, 1);
    EXPECT_EQ(handedOver, launches - 1);
    EXPECT_EQ(windows, launches - 1);
}

// An owner that holds the lists but does not answer (hung) leaves a later launch with no answer, never with the
// lists. An owner that is starting or quitting (not listening, the lock still held) is waited for: the launch
// owns the lists once the lock is let go.
TEST_F(SingleOwnerTest, ALaunchNeverTakesTheListsFromAnOwnerThatHoldsThem) {
    SingleOwner::Claim claim = SingleOwner::Claim::NoAnswer;
    ASSERT_TRUE(SingleOwner::claim(places, claim, 1s)); // makes the lock file, then lets go
    const int held = holdLock();
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(places.socketName));
    int connections = 0;
    QObject::connect(&hung, &QLocalServer::newConnection, [&] {
        ++connections; // accepted, and never answered
        hung.nextPendingConnection();
    });
    EXPECT_EQ(result(claimElsewhere(500ms)), SingleOwner::Claim::NoAnswer);
    // The hung owner's event loop may take the connection only after the launch has given up on it.
    EXPECT_TRUE(kv::test::eventually([&] { return connections >= 1; }));

    hung.close();
    QLocalServer quitting;
    ASSERT_TRUE(quitting.listen(places.socketName));
    connections = 0;
    QObject::connect(&quitting, &QLocalServer::newConnection, [&] {
        delete quitting.nextPendingConnection(); // closes at once, as a listener going away does
        if (++connections == 2) {
            quitting.close();
            ::close(held); // and then it ends
        }
    });
    EXPECT_EQ(result(claimElsewhere(untilAnswered)), SingleOwner::Claim::Owner);
    EXPECT_EQ(connections, 2);
}

} // namespace
