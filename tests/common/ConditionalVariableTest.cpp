#include "common/ConditionalVariable.h"

#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto LIMIT = 10s;

// Runs WAIT on a thread of its own and answers whether it returned within LIMIT. When it did
// not, UNBLOCK is called until it does, so that a failing test still ends.
bool returnsWithin(std::chrono::milliseconds limit, const std::function<void()> &wait,
                   const std::function<void()> &unblock) {
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        wait();
        done = true;
    });
    const auto deadline = Clock::now() + limit;
    while (!done && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    const bool inTime = done;
    while (!done) {
        unblock();
        std::this_thread::sleep_for(10ms);
    }
    waiter.join();
    return inTime;
}

TEST(ConditionalVariable, SignalSentBeforeTheWaitIsNotLost) {
    ConditionalVariable cv(ConditionalVariableBase::SIGNAL, 1);
    const int before = cv.signalCount;
    EXPECT_TRUE(cv.signalCondition().isSuccess());
    EXPECT_TRUE(returnsWithin(
        LIMIT, [&] { EXPECT_TRUE(cv.wait(before).isSuccess()); }, [&] { cv.signalCondition(); }));
    // wait() compares with the start count, so it returns at once from now on.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(returnsWithin(
            LIMIT, [&] { cv.wait(); }, [&] { cv.signalCondition(); }));
}

TEST(ConditionalVariable, WaitAfterBroadcastReturnsAtOnce) {
    ConditionalVariable cv(ConditionalVariableBase::BROADCAST, 0);
    cv.init();
    cv.broadcast();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(returnsWithin(
            LIMIT, [&] { cv.wait(); }, [&] { cv.broadcast(); }));
    EXPECT_TRUE(returnsWithin(
        LIMIT, [&] { cv.timed_wait(cv.startCount, 60); }, [&] { cv.broadcast(); }));
}

TEST(ConditionalVariable, BroadcastWakesEveryWaiter) {
    ConditionalVariable cv(ConditionalVariableBase::BROADCAST, 1);
    const int before = cv.signalCount;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            cv.wait(before);
            ++woken;
        });
    std::this_thread::sleep_for(50ms);
    cv.broadcast();
    for (auto &w : waiters)
        w.join();
    EXPECT_EQ(woken.load(), 4);
}

// Producers hand items to consumers through a queue guarded by its own lock, the pattern of
// the message queues: no item, and no wake-up, may be lost.
TEST(ConditionalVariable, NoLostWakeUpUnderContention) {
    ConditionalVariable cv(ConditionalVariableBase::SIGNAL, 1);
    MutualExclusion queueLock;
    std::vector<int> queue;
    constexpr int PRODUCERS = 4, CONSUMERS = 4, ITEMS = 2000;
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false};

    auto consume = [&] {
        for (;;) {
            int count;
            {
                ScopedMutex hold(queueLock);
                if (!queue.empty()) {
                    queue.pop_back();
                    ++taken;
                    continue;
                }
                if (stop)
                    return;
                count = cv.signalCount;
            }
            cv.wait(count);
        }
    };
    auto run = [&] {
        std::vector<std::thread> threads;
        for (int i = 0; i < CONSUMERS; ++i)
            threads.emplace_back(consume);
        for (int p = 0; p < PRODUCERS; ++p)
            threads.emplace_back([&] {
                for (int i = 0; i < ITEMS; ++i) {
                    {
                        ScopedMutex hold(queueLock);
                        queue.push_back(i);
                    }
                    cv.signalCondition();
                }
            });
        for (int p = 0; p < PRODUCERS; ++p)
            threads[CONSUMERS + p].join();
        // Wait for the consumers to empty the queue with nothing but the signals they got.
        while (taken < PRODUCERS * ITEMS)
            std::this_thread::sleep_for(1ms);
        {
            ScopedMutex hold(queueLock);
            stop = true;
        }
        // One signal wakes one waiter: one for each consumer.
        for (int c = 0; c < CONSUMERS; ++c)
            cv.signalCondition();
        for (int c = 0; c < CONSUMERS; ++c)
            threads[c].join();
    };
    EXPECT_TRUE(returnsWithin(60s, run, [&] { cv.signalCondition(); }));
    EXPECT_EQ(taken.load(), PRODUCERS * ITEMS);
}

TEST(ConditionalVariable, TimedWaitThatRunsOutReturnsSuccessWithTheCountUnchanged) {
    ConditionalVariable cv(ConditionalVariableBase::SIGNAL, 1);
    const int before = cv.signalCount;
    const auto start = Clock::now();
    EXPECT_TRUE(cv.timed_wait(before, 1).isSuccess());
    EXPECT_GE(Clock::now() - start, 1s);
    EXPECT_EQ(cv.signalCount.load(), before);
}

TEST(ConditionalVariable, TimedWaitRunningOutIsAnErrorOnlyWhenAskedFor) {
    ConditionalVariable cv(ConditionalVariableBase::SIGNAL, 1);
    EXPECT_EQ(cv.timed_wait_with_timeout(1, 1), DPA_E_QVE_SYS_ERR);
    EXPECT_TRUE(cv.timed_wait_with_timeout(1, 0).isSuccess());
    cv.signalCondition();
    EXPECT_TRUE(cv.timed_wait_with_timeout(60, 1).isSuccess());
}

TEST(ConditionalVariable, TimedWaitEndsWithTheSignal) {
    ConditionalVariable cv(ConditionalVariableBase::SIGNAL, 1);
    const int before = cv.signalCount;
    std::thread signaller([&] {
        std::this_thread::sleep_for(50ms);
        cv.signalCondition();
    });
    EXPECT_TRUE(cv.timed_wait_with_timeout(before, 60, 1).isSuccess());
    EXPECT_NE(cv.signalCount.load(), before);
    signaller.join();
}

TEST(ConditionalVariableBase, EachSetReleasesOneWaiterOrIsKept) {
    MutualExclusion lock;
    StatusCode status;
    ConditionalVariableBase event(status, lock, ConditionalVariableBase::SIGNAL);
    // Kept while nobody waits; the next wait takes it.
    {
        ScopedMutex hold(lock);
        event.signalCV();
        event.signalCV();
    }
    EXPECT_TRUE(returnsWithin(
        LIMIT,
        [&] {
            ScopedMutex hold(lock);
            event.wait();
        },
        [&] {
            ScopedMutex hold(lock);
            event.signalCV();
        }));
    // Two sets kept as one: a second wait runs out.
    {
        ScopedMutex hold(lock);
        int seconds = 1;
        event.timedwait(seconds);
    }
    // Two waiters, two sets made before either runs: both are released.
    std::atomic<int> released{0};
    auto waitOnce = [&] {
        ScopedMutex hold(lock);
        event.wait();
        ++released;
    };
    auto both = [&] {
        std::thread a(waitOnce), b(waitOnce);
        std::this_thread::sleep_for(50ms);
        {
            ScopedMutex hold(lock);
            event.signalCV();
            event.signalCV();
        }
        a.join();
        b.join();
    };
    EXPECT_TRUE(returnsWithin(LIMIT, both, [&] {
        ScopedMutex hold(lock);
        event.signalCV();
    }));
    EXPECT_EQ(released.load(), 2);
}

TEST(MultiSignalCondVar, FiresOnTheLastExpectedSignal) {
    MultiSignalCondVar cv(3);
    const int before = cv.signalCount;
    cv.signalCondition();
    cv.broadcast();
    EXPECT_EQ(cv.signalCount.load(), before);
    std::thread third([&] { cv.signalCondition(); });
    EXPECT_TRUE(returnsWithin(
        LIMIT, [&] { cv.wait(before); }, [&] { cv.signalCondition(); }));
    third.join();
    EXPECT_EQ(cv.signalCount.load(), before + 1);
    cv.broadcast();
    EXPECT_EQ(cv.signalCount.load(), before + 2);
}

TEST(MultiSignalCondVar, CountsDownOnceForEachOfManyThreads) {
    MultiSignalCondVar cv(40);
    std::vector<std::thread> signallers;
    for (int i = 0; i < 4; ++i)
        signallers.emplace_back([&] {
            for (int j = 0; j < 10; ++j)
                cv.signalCondition();
        });
    for (auto &s : signallers)
        s.join();
    EXPECT_EQ(cv.signalCount.load(), 1);
}

TEST(MultiUserCondVar, EveryUserIsWokenAndTheLastDetachDeletesIt) {
    RecordingLog recorder;
    auto *cv = new MultiUserCondVar; // its creator is the first user
    constexpr int USERS = 5;
    std::atomic<int> woken{0};
    std::vector<std::thread> users;
    for (int i = 0; i < USERS; ++i) {
        cv->attach();
        users.emplace_back([cv, &woken] {
            EXPECT_TRUE(cv->waitAndDetach().isSuccess());
            ++woken;
        });
    }
    std::this_thread::sleep_for(20ms);
    cv->signalCondition();
    for (auto &u : users)
        u.join();
    EXPECT_EQ(woken.load(), USERS);
    // Already signalled: the creator's wait returns at once, and its detach deletes the
    // condition (the sanitizer build reports a leak or a double delete otherwise).
    EXPECT_TRUE(returnsWithin(
        LIMIT, [&] { cv->waitAndDetach(); }, [] {}));
    EXPECT_TRUE(recorder.records.empty());
}

} // namespace
} // namespace qv::test
