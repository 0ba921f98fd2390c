/*
 * Checks ThinThread, a thread started on a function that takes a void pointer, and SignalThread.
 * Shared carries results back from the started function through atomics, and Gate holds the thread
 * until the test opens it. The tests cover waits with a time limit, the stack size, stop requests
 * on deletion and on cancel, the reentrant global lock, and how a SignalThread with no registered
 * signals behaves.
 */
#include "common/ThinThread.h"
#include "common/SignalThread.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace qv::test {
namespace {

struct Shared {
    Gate gate;
    std::atomic<bool> ended{false};
    std::atomic<unsigned int> id{0};
    std::atomic<std::size_t> stackSize{0};
};

int waitAtGate(void *argument) {
    auto *shared = static_cast<Shared *>(argument);
    shared->id = ThinThread::getCurrentThreadID();
    shared->gate.wait();
    shared->ended = true;
    return 0;
}

TEST(ThinThread, WaitsWithAndWithoutATimeLimit) {
    Shared shared;
    int status = -1;
    // status is set by the constructor, and STATUS_OK means the thread started.
    ThinThread thread(&waitAtGate, &shared, status);
    ASSERT_EQ(status, ThinThread::STATUS_OK);

    status = -1;
    // waitForCompletion answers 0 in both cases and reports through status: TIMED_OUT after 100
    // while the gate is shut, OK once the function has returned.
    EXPECT_EQ(thread.waitForCompletion(status, 100), 0);
    EXPECT_EQ(status, ThinThread::STATUS_TIMED_OUT);
    EXPECT_FALSE(shared.ended);

    shared.gate.open();
    status = -1;
    EXPECT_EQ(thread.waitForCompletion(status, -1), 0);
    EXPECT_EQ(status, ThinThread::STATUS_OK);
    EXPECT_TRUE(shared.ended);
    EXPECT_EQ(thread.identify(), shared.id.load());
    status = -1;
    // A zero limit on a finished thread still gives OK, so waiting again after completion is
    // allowed.
    EXPECT_EQ(thread.waitForCompletion(status, 0), 0);
    EXPECT_EQ(status, ThinThread::STATUS_OK);
}

int measureStack(void *argument) {
    pthread_attr_t attributes;
    // pthread_getattr_np is a GNU extension; if it fails the size stays 0 and the check below
    // fails.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        std::size_t size = 0;
        pthread_attr_getstacksize(&attributes, &size);
        static_cast<Shared *>(argument)->stackSize = size;
        pthread_attr_destroy(&attributes);
    }
    return 0;
}

TEST(ThinThread, HasAtLeast64KiBOfStack) {
    Shared shared;
    int status = -1;
    ThinThread thread(&measureStack, &shared, status);
    ASSERT_EQ(status, ThinThread::STATUS_OK);
    thread.waitForCompletion(status, -1);
    EXPECT_GE(shared.stackSize.load(), 64u * 1024u);
}

int workUntilAskedToStop(void *argument) {
    auto *shared = static_cast<Shared *>(argument);
    // The stop request is checked about every millisecond, so a request ends the loop soon after
    // it is made.
    while (!ThinThread::stopRequested())
        std::this_thread::sleep_for(1ms);
    shared->ended = true;
    return 0;
}

TEST(ThinThread, DeletingARunningThreadAsksItToStopAndWaitsForIt) {
    EXPECT_FALSE(ThinThread::stopRequested()); // not a thin thread
    Shared shared;
    int status = -1;
    auto *thread = new ThinThread(&workUntilAskedToStop, &shared, status);
    ASSERT_EQ(status, ThinThread::STATUS_OK);
    EXPECT_EQ(thread->waitForCompletion(status, 20), 0);
    EXPECT_EQ(status, ThinThread::STATUS_TIMED_OUT);
    // delete asks the thread to stop and waits for it, so ended is already true when delete
    // returns.
    delete thread;
    EXPECT_TRUE(shared.ended);
}

TEST(ThinThread, ACancelledThreadIsNotCancelledAgainOnDeletion) {
    Shared shared;
    int status = -1;
    auto *thread = new ThinThread(&workUntilAskedToStop, &shared, status);
    // cancel waits until the function returns, since ended is true straight after it; the later
    // delete must not ask again.
    thread->cancel();
    EXPECT_TRUE(shared.ended);
    thread->waitForCompletion(status, 0);
    EXPECT_EQ(status, ThinThread::STATUS_OK);
    delete thread;
}

TEST(ThinThread, TheGlobalLockIsReentrant) {
    // This thread takes the lock twice, so one unlock still holds it and the other thread waits
    // until the second unlock.
    ThinThread::lock();
    ThinThread::lock();
    ThinThread::unlock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        ThinThread::lock();
        taken = true;
        ThinThread::unlock();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(taken);
    ThinThread::unlock();
    other.join();
    EXPECT_TRUE(taken);
}

class TestSignalThread : public SignalThread {
  public:
    TestSignalThread() : SignalThread("signals") {}
};

TEST(SignalThread, RegistersNothingAndEndsTheProcessWithTheSignalNumber) {
    // addSignal and deleteSignal only answer 0 and mainFunction answers -1. processSignal ends the
    // process with the signal number as its exit code, so it runs as a death test, and the
    // threadsafe style re-runs the test binary for it.
    auto *thread = new TestSignalThread;
    EXPECT_EQ(thread->addSignal(2), 0);
    EXPECT_EQ(thread->deleteSignal(2), 0);
    EXPECT_EQ(thread->mainFunction(), -1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(thread->processSignal(15), ::testing::ExitedWithCode(15), "");
    EXPECT_TRUE(thread->start().isSuccess()); // returns at once and deletes itself
}

} // namespace
} // namespace qv::test
