// Calls handed over from other threads run on the window's thread, each
// thread's in the order it handed them over; calls still waiting when the
// mailbox goes are dropped.
#include "ui/CallMailbox.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(CallMailbox, RunsEveryThreadsCallsOnTheOwnersThreadInOrder) {
    constexpr int kThreads = 3;
    constexpr int kCalls = 200;
    TCallMailbox mailbox;
    std::vector<std::pair<int, int>> ran; // (thread, call), touched on this thread only
    bool elsewhere = false;
    QThread* const owner = QThread::currentThread();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i)
                mailbox.post([&, t, i] {
                    elsewhere = elsewhere || QThread::currentThread() != owner;
                    ran.emplace_back(t, i);
                });
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == kThreads * kCalls; }, 5000));
    EXPECT_FALSE(elsewhere);
    std::vector<int> next(kThreads, 0);
    for (const auto& [t, i] : ran)
        ASSERT_EQ(i, next[static_cast<std::size_t>(t)]++) << "thread " << t;
}

TEST(CallMailbox, CallsWaitingWhenTheMailboxGoesAreDropped) {
    bool ran = false;
    {
        TCallMailbox mailbox;
        std::thread([&] { mailbox.post([&] { ran = true; }); }).join();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace
