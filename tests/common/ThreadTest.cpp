/*
 * Tests the thread classes: ThreadObject lifetime and waits through FunctionThread, the
 * self-deleting ThreadProcess and ThreadProcessComm, queue ownership in ThreadObjectComm, the
 * permanent-thread limit and thread priority. Work blocks at a Gate, so the test decides when a
 * thread may finish, and eventually bounds every check that waits for a deletion to happen.
 * Deletion is observed through counters that the destructors increment, because after destroy the
 * object may already be gone. Some tests use ThreadMonitor::monitor: waitsFor probes it to learn
 * that a waiter is blocked, and the messages those probes log are caught by a
 * ThreadSafeRecordingLog.
 */
#include "common/Thread.h"
#include "common/CommQueue.h"
#include "common/PermanentThreadObject.h"
#include "common/ThreadMonitor.h"

#include "RecordingLog.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr unsigned long MSG_INTERNAL_ERROR = 69;
constexpr unsigned long MSG_OUT_OF_MEMORY = 70;
constexpr unsigned long MSG_THREAD_LIMIT = 826;

TEST(Thread, IdIsKnownWhenStartReturnsAndIsTheKernelThreadId) {
    Gate gate;
    std::atomic<qv_thread_id_t> seenInside{0};
    std::atomic<pid_t> kernelId{0};
    std::atomic<int> deleted{0};
    auto *thread = new FunctionThread(
        [&](FunctionThread &) {
            // Read inside the thread, to compare with what start reported outside it.
            seenInside = Thread::getCurrentThreadID();
            kernelId = gettid();
            gate.wait();
            return 0;
        },
        &deleted);
    EXPECT_FALSE(*thread == Thread::getCurrentThreadID()); // never started: equals no id
    ASSERT_TRUE(thread->start().isSuccess());
    const qv_thread_id_t id = thread->getThreadID();
    // The id is read right after start returns, with no wait for the thread to run.
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, Thread::getCurrentThreadID());
    gate.open();
    EXPECT_TRUE(thread->waitForCompletion().isSuccess());
    EXPECT_EQ(seenInside.load(), id);
    // The id is the same number that gettid gives inside the thread.
    EXPECT_EQ(static_cast<qv_thread_id_t>(kernelId.load()), id);
    EXPECT_TRUE(*thread == id);
    thread->destroy();
    // Deletion after destroy is polled rather than checked at once.
    EXPECT_TRUE(eventually([&] { return deleted == 1; }));
}

TEST(Thread, WaitHandsOutTheResultBeforeAndAfterCompletion) {
    Gate gate;
    std::atomic<int> deleted{0};
    auto *thread = new FunctionThread(
        [&](FunctionThread &self) {
            gate.wait();
            self.setResult(DPA_E_ISO_SER_SER_BUS);
            return 0;
        },
        &deleted);
    ASSERT_TRUE(thread->start().isSuccess());
    // The gate opens 20 ms later, so the first wait really blocks before the result is set.
    std::thread opener([&] {
        std::this_thread::sleep_for(20ms);
        gate.open();
    });
    StatusCode result;
    // The thread's result comes back through the out parameter; the returned code reports only
    // whether the wait itself worked.
    EXPECT_TRUE(thread->waitForCompletion(result).isSuccess());
    EXPECT_EQ(result, DPA_E_ISO_SER_SER_BUS);
    EXPECT_EQ(thread->getState(), Thread::STATE_FINISHED);
    // A finished thread answers at once, with the same result.
    StatusCode again;
    EXPECT_TRUE(thread->waitForCompletion(again).isSuccess());
    EXPECT_EQ(again, DPA_E_ISO_SER_SER_BUS);
    opener.join();
    EXPECT_EQ(deleted, 0); // no permission to delete yet
    thread->destroy();
    EXPECT_TRUE(eventually([&] { return deleted == 1; }));
}

TEST(Thread, WaitForAThreadNeverStartedIsRefusedAndDestroyDeletesAtOnce) {
    ThreadSafeRecordingLog logged;
    std::atomic<int> deleted{0};
    auto *thread = new FunctionThread([](FunctionThread &) { return 0; }, &deleted);
    StatusCode result;
    // Waiting for a thread that was never started is refused with an internal error, and one
    // message is logged.
    EXPECT_EQ(thread->waitForCompletion(result), DPA_E_QVE_INTERNAL_ERROR);
    // The caller is not told of a result that the thread never produced.
    EXPECT_EQ(result, DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(logged.withNumber(MSG_INTERNAL_ERROR).size(), 1u);
    thread->destroy();
    // The thread never ran, so destroy deletes it straight away and no polling is needed.
    EXPECT_EQ(deleted, 1);
}

TEST(Thread, SecondStartIsRefusedAndStartsNothing) {
    ThreadSafeRecordingLog logged;
    Gate gate;
    std::atomic<int> runs{0};
    auto *thread = new FunctionThread([&](FunctionThread &) {
        ++runs;
        gate.wait();
        return 0;
    });
    ASSERT_TRUE(thread->start().isSuccess());
    const qv_thread_id_t id = thread->getThreadID();
    // The refused second start leaves the running thread untouched: the same id and a single run
    // of the work.
    EXPECT_EQ(thread->start(), DPA_E_QVE_INTERNAL_ERROR);
    EXPECT_EQ(thread->getThreadID(), id);
    gate.open();
    EXPECT_TRUE(thread->waitForCompletion().isSuccess());
    EXPECT_EQ(runs, 1);
    thread->destroy();
}

TEST(Thread, DestroyBeforeCompletionDeletesOnceTheWorkIsDone) {
    Gate gate;
    std::atomic<int> deleted{0};
    auto *thread = new FunctionThread(
        [&](FunctionThread &) {
            gate.wait();
            return 0;
        },
        &deleted);
    ASSERT_TRUE(thread->start().isSuccess());
    // The work is still blocked at the gate, so destroy does not delete yet; deletion follows once
    // mainFunction returns.
    thread->destroy();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(deleted, 0);
    gate.open();
    EXPECT_TRUE(eventually([&] { return deleted == 1; }));
}

// Whether WAITER is inside a wait for AWAITED. Once it is, the monitor refuses a wait the other
// way round (it would close a cycle), which logs a deadlock message.
bool waitsFor(qv_thread_id_t waiter, qv_thread_id_t awaited) {
    // The reverse wait is refused only if it would close a cycle, which means WAITER already waits
    // for AWAITED. If it is accepted, no such wait exists yet, and removeWait takes the planted
    // entry out again by dropping the waits for WAITER.
    if (ThreadMonitor::monitor.addWait(awaited, waiter, ThreadMonitor::WAIT_FOR_COMPLETION) == 0)
        return true;
    ThreadMonitor::monitor.removeWait(waiter, ThreadMonitor::WAIT_FOR_COMPLETION);
    return false;
}

TEST(Thread, EveryWaiterIsReleasedBeforeTheObjectGoes) {
    constexpr int WAITERS = 8;
    ThreadSafeRecordingLog logged;
    Gate gate;
    std::atomic<int> deleted{0};
    auto *thread = new FunctionThread(
        [&](FunctionThread &self) {
            gate.wait();
            self.setResult(DPA_E_ISO_SER_SER_BUS);
            return 0;
        },
        &deleted);
    ASSERT_TRUE(thread->start().isSuccess());
    const qv_thread_id_t awaited = thread->getThreadID();
    std::atomic<int> released{0};
    // Atomic because each waiter writes its own id while the main thread polls it.
    std::vector<std::atomic<qv_thread_id_t>> ids(WAITERS);
    std::vector<std::thread> waiters;
    for (int i = 0; i < WAITERS; ++i)
        waiters.emplace_back([&, i] {
            // getCurrentThreadID is called from a plain std::thread, and the probe needs that id.
            ids[i] = Thread::getCurrentThreadID();
            StatusCode result;
            if (thread->waitForCompletion(result).isSuccess() && result == DPA_E_ISO_SER_SER_BUS)
                ++released;
        });
    for (int i = 0; i < WAITERS; ++i)
        ASSERT_TRUE(eventually([&] { return ids[i] != 0 && waitsFor(ids[i], awaited); }));
    gate.open();
    // The owner's wait and destroy may overtake the other waiters as they wake: the object
    // must stay until all of them are out.
    EXPECT_TRUE(thread->waitForCompletion().isSuccess());
    thread->destroy();
    for (auto &waiter : waiters)
        waiter.join();
    // All eight waiters got the thread's result, not a failure.
    EXPECT_EQ(released, WAITERS);
    EXPECT_TRUE(eventually([&] { return deleted == 1; }));
}

TEST(Thread, AnExceptionLeavingTheWorkIsLoggedAndTheThreadCompletes) {
    struct Case {
        const char *what;
        std::function<void()> raise;
        unsigned long message;
    };
    const std::vector<Case> cases = {
        {"runtime_error", [] { throw std::runtime_error("broken"); }, MSG_INTERNAL_ERROR},
        {"int", [] { throw 42; }, MSG_INTERNAL_ERROR},
        {"StatusCode", [] { throw StatusCode(DPA_E_ISO_SER_SER_BUS); }, MSG_INTERNAL_ERROR},
        {"bad_alloc", [] { throw std::bad_alloc(); }, MSG_OUT_OF_MEMORY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each case, so each count covers a single exception.
        ThreadSafeRecordingLog logged;
        std::atomic<int> deleted{0};
        auto *thread = new FunctionThread(
            [&](FunctionThread &) {
                c.raise();
                return 0;
            },
            &deleted);
        ASSERT_TRUE(thread->start().isSuccess());
        // The exception does not fail the wait: the thread still reaches STATE_FINISHED and can be
        // destroyed.
        EXPECT_TRUE(thread->waitForCompletion().isSuccess());
        EXPECT_EQ(thread->getState(), Thread::STATE_FINISHED);
        thread->destroy();
        EXPECT_TRUE(eventually([&] { return deleted == 1; }));
        EXPECT_EQ(logged.withNumber(c.message).size(), 1u);
    }
}

// A ThreadProcess that reports its work and its deletion.
class Errand : public ThreadProcess {
  public:
    // The counters are held by reference, so they must outlive the object, which deletes itself.
    Errand(std::atomic<int> &ran, std::atomic<int> &deleted) : ran_(ran), deleted_(deleted) {}
    ~Errand() override { ++deleted_; }
    int mainFunction() override {
        ++ran_;
        return 0;
    }

  private:
    std::atomic<int> &ran_;
    std::atomic<int> &deleted_;
};

TEST(ThreadProcess, DeletesItselfWhenItsWorkIsDone) {
    std::atomic<int> ran{0};
    std::atomic<int> deleted{0};
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE((new Errand(ran, deleted))->start().isSuccess());
    // Twenty deletions together with twenty runs show that each errand ran once before it went.
    EXPECT_TRUE(eventually([&] { return deleted == 20; }));
    EXPECT_EQ(ran, 20);
}

// A message that counts its deletion.
struct CountedMsg : CommMsg {
    explicit CountedMsg(std::atomic<int> &deleted) : CommMsg(7, 0), deleted_(deleted) {}
    ~CountedMsg() override { ++deleted_; }
    std::atomic<int> &deleted_;
};

class QueueErrand : public ThreadProcessComm {
  public:
    QueueErrand(CommQueue *input, CommQueue *output, std::atomic<int> &deleted)
        : ThreadProcessComm(input, output), deleted_(deleted) {}
    ~QueueErrand() override { ++deleted_; }
    int mainFunction() override { return 0; }

  private:
    std::atomic<int> &deleted_;
};

TEST(ThreadProcessComm, DeletesItsQueuesWithItself) {
    std::atomic<int> messagesDeleted{0};
    std::atomic<int> threadDeleted{0};
    auto *input = new CommQueue;
    auto *output = new CommQueue;
    // One message is left in each queue; the test expects both to be deleted once the queues go
    // with the thread.
    input->putMsg(new CountedMsg(messagesDeleted), 1);
    output->putMsg(new CountedMsg(messagesDeleted), 1);
    // The queues are handed over, and the test keeps no pointer to either.
    EXPECT_TRUE((new QueueErrand(input, output, threadDeleted))->start().isSuccess());
    // The queues go with the base class, after the derived class has counted its deletion.
    EXPECT_TRUE(eventually([&] { return threadDeleted == 1 && messagesDeleted == 2; }));
}

class QueueReader : public ThreadObjectComm {
  public:
    QueueReader(CommQueue *input, CommQueue *output) : ThreadObjectComm(input, output) {}
    int mainFunction() override {
        // Takes one message and deletes it; the test puts that message in only after start.
        delete inputQueue->getMsg();
        return 0;
    }
};

TEST(ThreadObjectComm, LeavesItsQueuesToTheirOwner) {
    std::atomic<int> messagesDeleted{0};
    // Queues on the stack, owned by the test; the reader only uses them.
    CommQueue input;
    CommQueue output;
    auto *reader = new QueueReader(&input, &output);
    EXPECT_EQ(reader->getInputQueue(), &input);
    EXPECT_EQ(reader->getOutputQueue(), &output);
    ASSERT_TRUE(reader->start().isSuccess());
    input.putMsg(new CountedMsg(messagesDeleted), 1);
    output.putMsg(new CountedMsg(messagesDeleted), 1);
    EXPECT_TRUE(reader->waitForCompletion().isSuccess());
    // destroy after completion; the test then checks that the output queue still holds its
    // message.
    reader->destroy();
    EXPECT_EQ(messagesDeleted, 1); // the one the reader took
    EXPECT_EQ(output.count(), 1);
}

class Permanent : public PermanentThreadObject {
  public:
    explicit Permanent(std::atomic<int> &ran) : ran_(ran) {}
    int mainFunction() override {
        ++ran_;
        return 0;
    }

  private:
    std::atomic<int> &ran_;
};

// Sets the permanent-thread limit for the length of a test.
class PermanentLimit {
  public:
    // Sets the limit under ptc_mutex to the current count plus HEADROOM, which allows for threads
    // that are already counted; for example, a count of 3 with headroom 1 gives a limit of 4, room
    // for one more start.
    explicit PermanentLimit(int headroom) {
        ScopedMutex hold(PermanentThreadObject::ptc_mutex);
        saved_ = PermanentThreadObject::PERMANENT_THREAD_LIMIT;
        PermanentThreadObject::PERMANENT_THREAD_LIMIT =
            PermanentThreadObject::permanent_thread_count + headroom;
    }
    // Restores the saved limit, so tests that run later see the normal value.
    ~PermanentLimit() {
        ScopedMutex hold(PermanentThreadObject::ptc_mutex);
        PermanentThreadObject::PERMANENT_THREAD_LIMIT = saved_;
    }
    int limit() const { return PermanentThreadObject::PERMANENT_THREAD_LIMIT; }

  private:
    int saved_;
};

int permanentCount() {
    // The count is read under the same mutex that guards its changes.
    ScopedMutex hold(PermanentThreadObject::ptc_mutex);
    return PermanentThreadObject::permanent_thread_count;
}

TEST(PermanentThreadObject, TheLimitIsEightyPercentOfTheThreadLimit) {
    // 800 is 80 percent of the monitor's default limit of 1000.
    EXPECT_EQ(PermanentThreadObject::PERMANENT_THREAD_LIMIT, 800);
}

TEST(PermanentThreadObject, AStartBeyondTheLimitIsRefusedAndRunsNothing) {
    ThreadSafeRecordingLog logged;
    PermanentLimit limit(1);
    const int before = permanentCount();
    std::atomic<int> ran{0};
    auto *first = new Permanent(ran);
    ASSERT_TRUE(first->start().isSuccess());
    auto *second = new Permanent(ran);
    // With headroom 1 the first start took the only free place, so this one is refused.
    StatusCode refused = second->start();
    // The refusal comes back as this code, with the thread-limit message attached as the alternate
    // message; the log gets that message once, with the limit as its second insert.
    EXPECT_EQ(refused, DPA_E_ISO_SER_SER_BUS);
    ASSERT_NE(refused.getAlternateMsgList(), nullptr);
    EXPECT_EQ(refused.getAlternateMsgNumber(), MSG_THREAD_LIMIT);
    const auto records = logged.withNumber(MSG_THREAD_LIMIT);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].inserts.at(1), std::to_string(limit.limit()));
    // The refused start still holds its place until destroy gives it back.
    EXPECT_EQ(permanentCount(), before + 2);

    second->destroy(); // never ran: deleted at once, its place given back
    EXPECT_EQ(permanentCount(), before + 1);
    EXPECT_TRUE(first->waitForCompletion().isSuccess());
    first->destroy();
    // first gives its place back when its deferred deletion runs, hence the poll.
    EXPECT_TRUE(eventually([&] { return permanentCount() == before; }));
    EXPECT_EQ(ran, 1);
}

TEST(PermanentThreadObject, AnObjectNeverStartedTakesNoPlace) {
    const int before = permanentCount();
    std::atomic<int> ran{0};
    (new Permanent(ran))->destroy();
    // Only start takes a place, so destroying an object that was never started leaves the count as
    // it was.
    EXPECT_EQ(permanentCount(), before);
}

// The nice value of the calling kernel thread; on Linux, getpriority with PRIO_PROCESS and a
// thread id reads that one thread.
int niceOfThisThread() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

TEST(Thread, PriorityBelowNormalLowersTheThreadAndUnknownValuesChangeNothing) {
    // A new thread, so lowering its priority leaves the test runner's thread as it was.
    std::thread([] {
        const int before = niceOfThisThread();
        if (before > 14)
            GTEST_SKIP() << "the process runs at the lowest priority already";
        // An unknown priority value leaves the nice value unchanged.
        Thread::setCurrentThreadPriority(static_cast<qv_thread_priority_t>(5));
        EXPECT_EQ(niceOfThisThread(), before);
        Thread::setCurrentThreadPriority(QV_PRIORITY_BELOW_NORMAL);
        // Below normal raises the nice value, which means a lower priority.
        EXPECT_GT(niceOfThisThread(), before);
    }).join();
}

} // namespace
} // namespace qv::test
