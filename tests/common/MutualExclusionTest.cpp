/*
 * Checks the process locks from several sides: a recursive lock taken twice by an object built
 * during static initialisation, before the lock's own definition is reached; a default lock that
 * eight threads take and take again around an unguarded counter; and a shared lock whose users
 * attach and detach around each use. Overlap is caught by an atomic count of threads inside the
 * guarded region, whose peak must stay at one.
 */
#include "common/MutualExclusion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qv::test {

// An object built during static initialisation that takes a lock defined further down, whose
// own initialisation has not been reached yet.
struct EarlyLockUser {
    EarlyLockUser();
    int taken = 0;
};
extern MutualExclusion lateLock;
EarlyLockUser earlyLockUser;
// constinit makes this constant initialisation, done before any dynamic initialisation, so the
// constructor of earlyLockUser above already finds the lock ready.
constinit MutualExclusion lateLock(MutualExclusion::RECURSIVE_MUTEX);

EarlyLockUser::EarlyLockUser() {
    ScopedMutex outer(lateLock);
    // Taking the lock again on the same thread depends on it being made RECURSIVE_MUTEX.
    ScopedMutex inner(&lateLock);
    taken = 1;
}

namespace {

// Runs BODY on THREADS threads at once and waits for them all.
template <class Body> void onThreads(int threads, Body body) {
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back(body);
    for (auto &t : running)
        t.join();
}

TEST(MutualExclusion, UsableBeforeItsStaticInitialisation) {
    EXPECT_EQ(earlyLockUser.taken, 1);
    std::thread other([] { ScopedMutex hold(lateLock); });
    other.join();
}

TEST(MutualExclusion, ExcludesOtherThreadsAndLetsItsHolderReenter) {
    MutualExclusion lock;
    int counter = 0;
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    onThreads(8, [&] {
        for (int i = 0; i < 5000; ++i) {
            ScopedMutex outer(lock);
            ScopedMutex again(lock);
            int now = ++inside;
            if (now > mostInside)
                mostInside = now;
            ++counter;
            --inside;
        }
    });
    EXPECT_EQ(counter, 8 * 5000);
    // A peak of 1 means no two threads were ever inside at once, and the exact count shows no
    // increment was lost.
    EXPECT_EQ(mostInside.load(), 1);
}

TEST(MultiUserMutex, UsersShareOneLockAndTheCountReturnsToZero) {
    auto *shared = new MultiUserMutex;
    int counter = 0;
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> mostUsers{0};
    onThreads(6, [&] {
        for (int i = 0; i < 2000; ++i) {
            int users = shared->attach();
            if (users > mostUsers)
                mostUsers = users;
            {
                ScopedMutex hold(shared->getSharedMutex());
                int now = ++inside;
                if (now > mostInside)
                    mostInside = now;
                ++counter;
                --inside;
            }
            shared->detach();
        }
    });
    EXPECT_EQ(counter, 6 * 2000);
    EXPECT_EQ(mostInside.load(), 1);
    EXPECT_GE(mostUsers.load(), 1);
    ASSERT_LT(shared->getUserCount(), 1);
    delete shared;
}

} // namespace
} // namespace qv::test
